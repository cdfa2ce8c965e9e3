// Preloaded by the start-up benchmark, and nowhere else: it notes the moments of
// a start that nothing outside the process can see, one line "<milestone> <ns on
// the monotonic clock>" each, appended to the file named by
// PELL_BENCH_PROBE_FILE (the first of a name counts). It works the same in
// pell-window and in the bare webview, through the toolkit's and WebKit's own
// functions, which it wraps:
//
//   main                  the program's main is entered (dynamic linking and
//                         the libraries' constructors are behind it)
//   gtk_init start, gtk_init, gtk_main   the toolkit starts, has started; its
//                         loop starts
//   web context, web view, content manager, window, icon decoded, icon set,
//   realize, realized     the webview's and the window's making
//   spawn <program>       WebKit starts one of its processes
//   load, load returned   the webview is asked to load its page
//   committed, finished   the page's load events
//   request <path>, served <path>   a page file asked of the scheme handler, and
//                         its answer handed back
//   command <name>, answered <name>   a page command arrives on the bridge, and
//                         its answer goes back
//   mapped                the window is first mapped (unseen, on a compositing
//                         desktop)
//   drawn                 the toolkit first paints the webview
//   frames rendered       the page has rendered the frames a reveal waits for
//   revealed              a window mapped unseen is made seen
//
// WebKit's processes start from this one's environment. They are left alone
// unless PELL_BENCH_PROBE_CHILDREN is set; then each notes its own milestones
// as "<program> <milestone>", and 600 ms after the page's load has finished the
// probe reads WebKit's own timing of the page into "page <name>" milestones.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool is_child() {
  return std::strstr(program_invocation_short_name, "WebKit") == program_invocation_short_name;
}

// A WebKit process names itself first.
void note_at(std::string_view milestone, long long ns) {
  const char* path = std::getenv("PELL_BENCH_PROBE_FILE");
  if (!path) return;
  const std::string line = (is_child() ? std::string(program_invocation_short_name) + " " : std::string()) +
                           std::string(milestone) + " " + std::to_string(ns) + "\n";
  const int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return;
  // One write of a short line: appends from several processes do not mix.
  while (write(file, line.data(), line.size()) < 0 && errno == EINTR) {
  }
  close(file);
}

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void note(std::string_view milestone) {
  note_at(milestone, monotonic_ns());
}

// Noted once each.
std::atomic<bool> committed{false};
std::atomic<bool> finished{false};
std::atomic<bool> mapped{false};
std::atomic<bool> drawn{false};
std::atomic<bool> revealed{false};
// The page command being answered: commands run one at a time on the loop thread.
std::string answering;

// WebKit's own timing of the page, read once the start is over: "<name>\t<ms
// since the navigation began>" a line, led by the page's clock at the reading.
constexpr const char* kPageTiming = R"js(
(() => {
  const lines = [["now", performance.now()]];
  const nav = performance.getEntriesByType("navigation")[0];
  for (const key of ["responseEnd", "domInteractive", "domContentLoadedEventStart", "loadEventEnd"])
    if (nav) lines.push([key, nav[key]]);
  for (const entry of performance.getEntriesByType("resource"))
    lines.push(["fetched " + new URL(entry.name).pathname, entry.responseEnd]);
  for (const entry of performance.getEntriesByType("paint")) lines.push([entry.name, entry.startTime]);
  for (const entry of performance.getEntriesByType("mark")) lines.push(["mark " + entry.name, entry.startTime]);
  return lines.map(([name, ms]) => name + "\t" + ms).join("\n");
})())js";

// Each of the page's moments becomes a milestone "page <name>" on the
// monotonic clock, through the page's clock at the reading.
void note_page_timing(GObject* view, GAsyncResult* result, gpointer) {
  const long long read_at = monotonic_ns();
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (!value) return;
  char* text = jsc_value_to_string(value);
  std::string_view rest(text ? text : "");
  double page_now = 0;
  while (!rest.empty()) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string name(line.substr(0, tab));
    const double ms = std::atof(std::string(line.substr(tab + 1)).c_str());
    if (name == "now") {
      page_now = ms;
      continue;
    }
    note_at("page " + name, read_at - static_cast<long long>((page_now - ms) * 1e6));
  }
  g_free(text);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED && !committed.exchange(true)) note("committed");
  if (event != WEBKIT_LOAD_FINISHED || finished.exchange(true)) return;
  note("finished");
  // Read once both programs are on screen and still open.
  if (std::getenv("PELL_BENCH_PROBE_CHILDREN")) {
    g_timeout_add(
        600,
        [](gpointer data) -> gboolean {
          webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(data), kPageTiming, -1, "pell-bench-probe",
                                              nullptr, nullptr, note_page_timing, nullptr);
          return G_SOURCE_REMOVE;
        },
        view);
  }
}

void on_map(GtkWidget*, gpointer) {
  if (!mapped.exchange(true)) note("mapped");
}

gboolean on_draw(GtkWidget*, cairo_t*, gpointer) {
  if (!drawn.exchange(true)) note("drawn");
  return FALSE;
}

void watch(WebKitWebView* view) {
  note("load");
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_draw), nullptr);
  // Mapped with its window, which it may not have yet.
  g_signal_connect(view, "map", G_CALLBACK(on_map), nullptr);
}

bool is_command(std::string_view text) {
  for (std::string_view name : {"settings", "welcome", "history", "ready"}) {
    if (text == name) return true;
  }
  return false;
}

}  // namespace

__attribute__((constructor)) static void leave_children_alone() {
  if (!std::getenv("PELL_BENCH_PROBE_CHILDREN")) unsetenv("LD_PRELOAD");
}

extern "C" {

// The C library's own entry point, taken over to see the moment main is
// entered; its name is the library's.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  using Start = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(), void (*)(), void*);
  note("main");
  return next<Start>("__libc_start_main")(main, argc, argv, init, fini, rtld_fini, stack_end);
}

gboolean gtk_init_check(int* argc, char*** argv) {
  note("gtk_init start");
  const gboolean started = next<gboolean (*)(int*, char***)>("gtk_init_check")(argc, argv);
  note("gtk_init");
  return started;
}

void gtk_init(int* argc, char*** argv) {
  note("gtk_init start");
  next<void (*)(int*, char***)>("gtk_init")(argc, argv);
  note("gtk_init");
}

// WebKit starts its processes through GLib.
GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv,
                                          GError** error) {
  const char* program = argv && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
  note(std::string("spawn ") + (program ? program + 1 : "?"));
  return next<GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**)>(
      "g_subprocess_launcher_spawnv")(launcher, argv, error);
}

WebKitWebContext* webkit_web_context_get_default() {
  WebKitWebContext* context = next<WebKitWebContext* (*)()>("webkit_web_context_get_default")();
  note("web context");
  return context;
}

GtkWidget* webkit_web_view_new_with_context(WebKitWebContext* context) {
  GtkWidget* view = next<GtkWidget* (*)(WebKitWebContext*)>("webkit_web_view_new_with_context")(context);
  note("web view");
  return view;
}

GtkWidget* gtk_window_new(GtkWindowType type) {
  GtkWidget* window = next<GtkWidget* (*)(GtkWindowType)>("gtk_window_new")(type);
  note("window");
  return window;
}

void gtk_window_set_icon(GtkWindow* window, GdkPixbuf* icon) {
  note("icon decoded");
  next<void (*)(GtkWindow*, GdkPixbuf*)>("gtk_window_set_icon")(window, icon);
  note("icon set");
}

WebKitUserContentManager* webkit_user_content_manager_new() {
  note("content manager");
  return next<WebKitUserContentManager* (*)()>("webkit_user_content_manager_new")();
}

void gtk_main() {
  note("gtk_main");
  next<void (*)()>("gtk_main")();
}

WebKitWebContext* webkit_web_context_new_ephemeral() {
  WebKitWebContext* context = next<WebKitWebContext* (*)()>("webkit_web_context_new_ephemeral")();
  note("web context");
  return context;
}

void gtk_widget_realize(GtkWidget* widget) {
  note("realize");
  next<void (*)(GtkWidget*)>("gtk_widget_realize")(widget);
  note("realized");
}

WebKitSettings* webkit_web_view_get_settings(WebKitWebView* view) {
  note("web view");
  return next<WebKitSettings* (*)(WebKitWebView*)>("webkit_web_view_get_settings")(view);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  watch(view);
  next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri")(view, uri);
  note("load returned");
}

void webkit_web_view_load_html(WebKitWebView* view, const gchar* content, const gchar* base_uri) {
  watch(view);
  next<void (*)(WebKitWebView*, const gchar*, const gchar*)>("webkit_web_view_load_html")(view, content,
                                                                                          base_uri);
  note("load returned");
}

const gchar* webkit_uri_scheme_request_get_path(WebKitURISchemeRequest* request) {
  const gchar* path =
      next<const gchar* (*)(WebKitURISchemeRequest*)>("webkit_uri_scheme_request_get_path")(request);
  note(std::string("request ") + (path ? path : ""));
  return path;
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
  next<void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*)>(
      "webkit_uri_scheme_request_finish_with_response")(request, response);
  const gchar* path =
      next<const gchar* (*)(WebKitURISchemeRequest*)>("webkit_uri_scheme_request_get_path")(request);
  note(std::string("served ") + (path ? path : ""));
}

GBytes* jsc_value_to_string_as_bytes(JSCValue* value) {
  GBytes* bytes = next<GBytes* (*)(JSCValue*)>("jsc_value_to_string_as_bytes")(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(bytes ? g_bytes_get_data(bytes, &size) : nullptr);
  const std::string_view text(data ? data : "", data ? size : 0);
  if (is_command(text)) {
    answering = text;
    note("command " + answering);
  }
  return bytes;
}

void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  next<void (*)(WebKitScriptMessageReply*, JSCValue*)>("webkit_script_message_reply_return_value")(reply,
                                                                                                   value);
  if (!answering.empty()) note("answered " + std::exchange(answering, std::string()));
}

// pell-window's reveal waits on a script in the page for its frames.
JSCValue* webkit_web_view_call_async_javascript_function_finish(WebKitWebView* view, GAsyncResult* result,
                                                                GError** error) {
  JSCValue* value = next<JSCValue* (*)(WebKitWebView*, GAsyncResult*, GError**)>(
      "webkit_web_view_call_async_javascript_function_finish")(view, result, error);
  note("frames rendered");
  return value;
}

void gtk_widget_set_opacity(GtkWidget* widget, double opacity) {
  next<void (*)(GtkWidget*, double)>("gtk_widget_set_opacity")(widget, opacity);
  if (opacity >= 1.0 && mapped.load() && !revealed.exchange(true)) note("revealed");
}

}  // extern "C"
