// The shell on GTK 3 and WebKitGTK 4.1.
//
// The page files are served from the context's page files under the custom
// scheme "pell" (origin pell://localhost); WebKit delivers those requests and
// the page's script messages on the main thread, which is the loop thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "json/json.h"
#include "shell/builtin_commands.h"
#include "shell/shell.h"
#include "shell/unseen_window_linux.h"
#include "shell/x11_time_linux.h"

namespace shell {
namespace {

// The scheme and the origin prefix go together: pages load at kOriginPrefix + url and are served
// only under kScheme, and a URI counts as own only if it starts with the prefix.
constexpr const char* kScheme = "pell";
constexpr std::string_view kOriginPrefix = "pell://localhost/";
// The message handler name: the bridge script reaches it as window.webkit.messageHandlers.pell,
// and the invoke signal is connected with it as its detail.
constexpr const char* kBridgeName = "pell";

// Injected into the top frame before any page script runs: the page's only way
// to the program. Errors come back as their text, the way commands give them.
constexpr const char* kBridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.pell;
  const { stringify, parse } = JSON;
  async function invoke(command, args) {
    // Arguments and answers cross as JSON text, which keeps their key order;
    // raw bytes travel as a list of numbers, marked as such.
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const text = raw ? stringify(Array.from(new Uint8Array(args.buffer ?? args)))
                     : args === undefined ? '{}' : (stringify(args) ?? 'null');
    let answer;
    try {
      answer = await handler.postMessage({ command: String(command), raw, args: text });
    } catch (error) {
      throw error instanceof Error ? error.message : error;
    }
    // A command's error text comes as { error }: a rejection's message would
    // end at the first U+0000.
    if (typeof answer !== 'string') throw answer.error;
    return parse(answer);
  }
  Object.defineProperty(window, 'pell', { value: Object.freeze({ invoke }) });
})();)js";

bool is_own_uri(const char* uri) {
  return uri && std::string_view(uri).starts_with(kOriginPrefix);
}

// The monitor that holds the window, or nullptr before it has been realized.
GdkMonitor* monitor_holding(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window never realized has no GdkWindow, so there is nothing to ask the display about.
  if (!gdk_window) return nullptr;
  return gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), gdk_window);
}

}  // namespace

class GtkWindowBackend;

// The app's shared state. App owns it through a unique_ptr, and the scheme handler, the setup idle
// source and every WebViewLink reach it by raw pointer. Moving the App moves only the pointer, so
// that address stays fixed.
class Runtime {
 public:
  Context context;
  std::shared_ptr<std::any> state;
  InvokeHandler handler;
  SetupHook setup;
  // Set once in build(); create_window and now_or_posted compare the calling thread against it.
  std::thread::id loop_thread;
  // One ephemeral context shared by every webview; the page scheme is registered on it once, so
  // all windows see the same page files.
  WebKitWebContext* web_context = nullptr;
  // Incremented per created window and decremented on destroy; reaching zero quits the GTK loop.
  int open_windows = 0;
  // Set by run() so that the setup idle callback can hand the App to the hook.
  App* app = nullptr;
};

namespace {

// Runs on the loop thread with the backend kept alive until it has run.
struct Posted {
  std::shared_ptr<GtkWindowBackend> backend;
  std::function<void(GtkWindowBackend&)> action;
};

}  // namespace

// The GTK side of a window handle, usable from any thread. center, show and focus run at once on
// the loop thread; from other threads they are queued there and report success before they run.
// close is always queued. enable_shared_from_this lets queued work and the reveal callback keep
// the backend alive, so the backend must be owned by a shared_ptr before any of these are called.
class GtkWindowBackend final : public WindowBackend, public std::enable_shared_from_this<GtkWindowBackend> {
 public:
  GtkWindowBackend(Runtime& runtime, std::string label, GtkWindow* window, WebKitWebView* view,
                   bool maximizable)
      : runtime_(runtime),
        label_(std::move(label)),
        window_(window),
        view_(view),
        maximizable_(maximizable) {}

  const std::string& label() const override { return label_; }
  Status center() override {
    return now_or_posted([](GtkWindowBackend& w) { return w.center_now(); });
  }
  Status show() override {
    return now_or_posted([](GtkWindowBackend& w) { return w.show_now(); });
  }
  Status set_focus() override {
    return now_or_posted([](GtkWindowBackend& w) { return w.focus_now(); });
  }
  Status close() override {
    // Queued even on the loop thread, so gtk_window_close, and any destroy that follows, runs from
    // an idle callback rather than inside the caller; a gone error there is dropped.
    post([](GtkWindowBackend& w) { (void)w.close_now(); });
    return {};
  }

  // Loop thread only, from here on.
  void mark_destroyed() { destroyed_ = true; }
  // The hidden window has been mapped unseen; show() reveals it.
  void mark_mapped_unseen() { reveal_ = Reveal::pending; }
  // True only while the window lives and its webview's current URI lies in the shell's origin;
  // run_builtin uses this to tell a local page from remote content.
  bool shows_own_content() const { return !destroyed_ && is_own_uri(webkit_web_view_get_uri(view_)); }
  std::optional<Answer> query(std::string_view command);
  Status center_on(GdkMonitor* monitor);

 private:
  template <typename Action>
  Status now_or_posted(Action action) {
    // On the loop thread the caller gets the action's status. From any other thread the status is
    // lost and success is returned, so a destroyed window shows up as an error only for
    // loop-thread callers.
    if (std::this_thread::get_id() == runtime_.loop_thread) return action(*this);
    post([action](GtkWindowBackend& w) { (void)action(w); });
    return {};
  }

  void post(std::function<void(GtkWindowBackend&)> action) {
    // The Posted record holds a strong reference. The source's destroy notify frees it after its
    // single run, or when the source is removed without running.
    auto* posted = new Posted{shared_from_this(), std::move(action)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Posted*>(data);
          p->action(*p->backend);
          return G_SOURCE_REMOVE;
        },
        posted, [](gpointer data) { delete static_cast<Posted*>(data); });
  }

  // Every operation returns this once the GTK window has been destroyed, before touching its
  // pointers.
  Status gone() const { return std::unexpected("the window \"" + label_ + "\" has been destroyed"); }

  Status center_now() {
    if (destroyed_) return gone();
    return center_on(monitor_holding(window_));
  }
  Status show_now() {
    if (destroyed_) return gone();
    // none maps the window plainly. pending means it was mapped unseen at creation, so the reveal
    // waits for the webview to draw and is started only once. A show while running does nothing.
    if (reveal_ == Reveal::none) {
      gtk_widget_show(GTK_WIDGET(window_));
    } else if (reveal_ == Reveal::pending) {
      reveal_ = Reveal::running;
      // The callback holds only a weak pointer: a reveal that ends after the backend has gone does
      // nothing.
      std::weak_ptr<GtkWindowBackend> self = weak_from_this();
      reveal_when_drawn(window_, view_, [self] {
        if (auto backend = self.lock()) backend->revealed();
      });
    }
    return {};
  }
  Status focus_now() {
    if (destroyed_) return gone();
    // Focus follows the showing: an unseen window takes it once it is seen.
    if (reveal_ == Reveal::running) {
      focus_when_revealed_ = true;
      return {};
    }
    gtk_window_present_with_time(window_, user_time(gtk_widget_get_window(GTK_WIDGET(window_))));
    return {};
  }
  void revealed() {
    reveal_ = Reveal::none;
    // exchange clears the flag before focusing, so one stored request focuses once.
    if (std::exchange(focus_when_revealed_, false)) (void)focus_now();
  }
  Status close_now() {
    if (destroyed_) return gone();
    gtk_window_close(window_);
    return {};
  }

  Runtime& runtime_;
  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  bool maximizable_;
  bool destroyed_ = false;
  // none: showing maps the window; pending: mapped unseen, showing reveals it;
  // running: revealed once the webview has drawn.
  enum class Reveal { none, pending, running } reveal_ = Reveal::none;
  bool focus_when_revealed_ = false;
};

// Falls back from the given monitor to the primary one, then to the first. A mapped window is
// measured by its frame, title bar included; an unmapped one only by its inner size. Example: a
// work area at x 0 and 1920 wide with an 800-wide frame puts the window at x (1920 - 800) / 2 =
// 560.
Status GtkWindowBackend::center_on(GdkMonitor* monitor) {
  if (destroyed_) return gone();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::unexpected(std::string("no monitor to centre the window on"));
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame;  // the outer size, title bar included
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(window_, &width, &height);
  }
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

namespace {

// Writes {"width": w, "height": h}; callers pass values already scaled to physical pixels.
void write_size(json::Writer& out, int width, int height) {
  out.begin_object().key("width").number(width).key("height").number(height).end_object();
}

// Writes null for a missing monitor. Otherwise it writes the name (the model, or null), the size,
// the position and scaleFactor, each value being GDK's geometry times the monitor's scale. A
// 1920×1080 monitor at scale 2 is reported as 3840×2160 at position x*2, y*2.
void write_monitor(json::Writer& out, GdkMonitor* monitor) {
  if (!monitor) {
    out.null();
    return;
  }
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  out.begin_object().key("name");
  if (model) {
    out.string(std::string_view(model));
  } else {
    out.null();
  }
  out.key("size");
  write_size(out, geometry.width * scale, geometry.height * scale);
  out.key("position").begin_object().key("x").number(geometry.x * scale).key("y").number(geometry.y * scale);
  out.end_object().key("scaleFactor").number(scale).end_object();
}

}  // namespace

// The read-only window and monitor queries; sizes and positions in physical pixels.
std::optional<Answer> GtkWindowBackend::query(std::string_view command) {
  // A destroyed window answers every name, even one it does not know, with the gone error, so
  // run_builtin's not-available fallback is not reached.
  if (destroyed_) return std::unexpected(gone().error());
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  // Sizes and positions below are GTK's values times the widget's scale factor: at scale 2, an
  // 800×600 inner size is reported as 1600×1200.
  const int scale = gtk_widget_get_scale_factor(widget);
  // Before realization there is no GdkWindow. The state then reads as empty, so minimized and
  // fullscreen report false, and the outer size and both positions report zeros.
  const GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
  json::Writer out;
  // Boolean answers are returned at once as JSON text, without the writer.
  auto flag = [&](bool value) -> std::optional<Answer> { return std::string(value ? "true" : "false"); };
  if (command == "window:title") {
    const char* title = gtk_window_get_title(window_);
    out.string(std::string_view(title ? title : ""));
  } else if (command == "window:scale-factor") {
    out.number(scale);
  } else if (command == "window:inner-size") {
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    write_size(out, width * scale, height * scale);
  } else if (command == "window:outer-size" || command == "window:outer-position") {
    GdkRectangle frame{};
    if (gdk_window) gdk_window_get_frame_extents(gdk_window, &frame);
    if (command == "window:outer-size") {
      write_size(out, frame.width * scale, frame.height * scale);
    } else {
      out.begin_object().key("x").number(frame.x * scale).key("y").number(frame.y * scale).end_object();
    }
  } else if (command == "window:inner-position") {
    int x = 0;
    int y = 0;
    if (gdk_window) gdk_window_get_origin(gdk_window, &x, &y);
    out.begin_object().key("x").number(x * scale).key("y").number(y * scale).end_object();
  } else if (command == "window:is-visible") {
    // A window mapped unseen, or still being revealed, counts as hidden even though GTK calls it
    // visible.
    return flag(gtk_widget_get_visible(widget) && reveal_ == Reveal::none);
  } else if (command == "window:is-focused") {
    return flag(gtk_window_is_active(window_));
  } else if (command == "window:is-maximized") {
    return flag(gtk_window_is_maximized(window_));
  } else if (command == "window:is-minimized") {
    return flag(state & GDK_WINDOW_STATE_ICONIFIED);
  } else if (command == "window:is-fullscreen") {
    return flag(state & GDK_WINDOW_STATE_FULLSCREEN);
  } else if (command == "window:is-decorated") {
    return flag(gtk_window_get_decorated(window_));
  } else if (command == "window:is-resizable") {
    return flag(gtk_window_get_resizable(window_));
  } else if (command == "window:is-maximizable") {
    return flag(maximizable_);
  } else if (command == "window:is-minimizable" || command == "window:is-closable") {
    // create_window always keeps the minimize and close functions, so both report true.
    return flag(true);
  } else if (command == "window:is-enabled") {
    return flag(gtk_widget_get_sensitive(widget));
  } else if (command == "window:primary-monitor") {
    write_monitor(out, gdk_display_get_primary_monitor(display));
  } else if (command == "window:current-monitor") {
    write_monitor(out, monitor_holding(window_));
  } else if (command == "window:available-monitors") {
    out.begin_array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      write_monitor(out, gdk_display_get_monitor(display, i));
    }
    out.end_array();
  } else {
    // An unknown name returns nothing, and run_builtin answers it as not available.
    return std::nullopt;
  }
  return out.take();
}

namespace {

// Ties a webview's signals to its window and the runtime; freed with the window.
struct WebViewLink {
  // The invoke signal and the destroy signal share this link as their user data; the destroy
  // connection's notify deletes it.
  Runtime* runtime;
  std::shared_ptr<GtkWindowBackend> backend;
};

// The body moves to the heap and is freed with its GBytes. The content type is set on the response
// and also put in its headers, and the policy header is added only when one is given.
void respond(WebKitURISchemeRequest* request, guint status, const char* reason, std::string body,
             std::string_view content_type, const std::optional<std::string>& security_policy) {
  auto* text = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The type goes into the headers as well, where the page's fetch() reads it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Once the request is finished, the three references taken here are dropped; the headers are
  // not, as the response was given them.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  // The scheme was registered with the Runtime as its user data, so the context is read from
  // there.
  const auto& context = static_cast<Runtime*>(data)->context;
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<PageFile> file;
  if (is_own_uri(webkit_uri_scheme_request_get_uri(request)) && path && context.page_file) {
    file = context.page_file(path);
  }
  if (!file) {
    respond(request, 404, "Not Found", "not found", "text/plain", std::nullopt);
    return;
  }
  respond(request, 200, "OK", std::move(file->body), file->content_type, file->security_policy);
}

// Keeps the window on the shell's own pages: any other navigation and every
// new window is refused.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // create_window loads kOriginPrefix + url, so the first load passes, while links or
      // redirects to any other address are ignored.
      if (is_own_uri(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      // Other decision types, such as responses, fall back to WebKit's default by returning FALSE.
      return FALSE;
  }
}

// Texts cross in both directions with their whole length: a C string would end
// at the first U+0000, so that "settings\u0000junk" would be taken for
// "settings" and an error text would arrive cut.
JSCValue* whole_string_value(JSCContext* js, const std::string& text) {
  // The length is taken from the GBytes, so zero bytes inside the text survive; the local GBytes
  // reference is released once the value exists.
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(js, bytes);
  g_bytes_unref(bytes);
  return value;
}

std::string whole_string(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  // A value that cannot be converted yields an empty string.
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string out(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return out;
}

// A success is the JSON text as a string; an error is { error: text }, which
// the bridge script turns into a rejection with that text.
Responder responder_for(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The reply and the JS context are referenced here and released inside the sink. answer() runs
  // the sink at most once, and a responder dropped unanswered still runs it with a rejection, so
  // both are released once on either path.
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  return Responder([reply, js](bool ok, std::string text) {
    JSCValue* value = whole_string_value(js, text);
    // On failure the string is wrapped as { error: text } and its local reference dropped, leaving
    // the object as the value that is sent.
    if (!ok) {
      JSCValue* error = jsc_value_new_object(js, nullptr, nullptr);
      jsc_value_object_set_property(error, "error", value);
      g_object_unref(value);
      value = error;
    }
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto* link = static_cast<WebViewLink*>(data);
  Runtime& runtime = *link->runtime;
  Invoke call;
  // The responder exists before any check, so each early return below still answers the page. A
  // call no one answers and no handler moves out is rejected by the responder's destructor when
  // call goes out of scope.
  call.responder = responder_for(message, reply);
  call.window = Window(link->backend);
  // nullptr when the builder was given no managed state; Invoke::state then yields nullptr as
  // well.
  call.managed = runtime.state.get();

  JSCValue* command =
      jsc_value_is_object(message) ? jsc_value_object_get_property(message, "command") : nullptr;
  // A message that is not an object, or whose command is missing or not a string, is rejected
  // before any handler sees it.
  if (!command || !jsc_value_is_string(command)) {
    if (command) g_object_unref(command);
    call.responder.reject("a page call must name its command");
    return TRUE;
  }
  call.command = whole_string(command);
  g_object_unref(command);

  JSCValue* raw = jsc_value_object_get_property(message, "raw");
  // With raw set, args_json stays empty. Otherwise a string args is taken whole, and any other
  // value becomes the JSON text "null".
  if (jsc_value_is_boolean(raw) && jsc_value_to_boolean(raw)) {
    call.args_json = std::nullopt;
  } else {
    JSCValue* args = jsc_value_object_get_property(message, "args");
    call.args_json = jsc_value_is_string(args) ? whole_string(args) : std::string("null");
    g_object_unref(args);
  }
  g_object_unref(raw);

  // An exception must not unwind into WebKit's C frames (that ends the
  // process); a command that throws is answered with its text instead.
  try {
    // Names with ':' never reach the program's handler; run_builtin checks access for this window
    // and its current page before answering.
    if (is_builtin_command(call.command)) {
      auto* backend = link->backend.get();
      Answer answer =
          run_builtin(runtime.context, call.command, backend->label(), backend->shows_own_content(),
                      [backend](std::string_view name) { return backend->query(name); });
      if (answer) {
        call.responder.resolve(std::move(*answer));
      } else {
        call.responder.reject(std::move(answer.error()));
      }
      return TRUE;
    }
    // With no handler, or a handler that returns false, the call is rejected as not found unless
    // it has already been answered.
    if (!runtime.handler || !runtime.handler(call)) {
      if (!call.responder.answered()) call.responder.reject("command " + call.command + " not found");
    }
  } catch (const std::exception& error) {
    call.responder.reject(error.what());
  } catch (...) {
    call.responder.reject("command " + call.command + " failed");
  }
  return TRUE;
}

// After this, operations on the backend return the gone error. The last window's destroy quits
// gtk_main, which lets run() exit.
void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* link = static_cast<WebViewLink*>(data);
  link->backend->mark_destroyed();
  if (--link->runtime->open_windows == 0) gtk_main_quit();
}

// Centres the window by its outer frame on its first map, once framed.
gboolean centre_when_framed(GtkWidget* window, GdkEvent*, gpointer backend) {
  // Disconnects itself first, so only the first map-event recentres the window; returning FALSE
  // lets other handlers still see the event.
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(centre_when_framed), backend);
  (void)static_cast<GtkWindowBackend*>(backend)->center_on(nullptr);
  return FALSE;
}

// The PNG bytes go through a pixbuf loader, which is closed on both paths before it is released;
// bytes that fail to decode leave the window without an icon.
void set_icon(GtkWindow* window, const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

}  // namespace

App::App(std::unique_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

std::expected<Window, std::string> App::create_window(const WindowOptions& options) {
  Runtime& runtime = *runtime_;
  // Any other thread gets an error and never touches GTK.
  if (std::this_thread::get_id() != runtime.loop_thread) {
    return std::unexpected(std::string("windows are created on the event-loop thread"));
  }
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  // Logical sizes round to the nearest pixel: 800.4 gives 800 and 800.5 gives 801.
  gtk_window_set_default_size(window, static_cast<int>(options.width + 0.5),
                              static_cast<int>(options.height + 0.5));
  gtk_window_set_resizable(window, options.resizable);
  if (options.min_size) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(options.min_size->first + 0.5);
    geometry.min_height = static_cast<int>(options.min_size->second + 0.5);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (runtime.context.window_icon) set_icon(window, *runtime.context.window_icon);

  // Each window gets its own content manager. The bridge script is injected into the top frame at
  // document start, and the reply-capable handler is registered under kBridgeName.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* bridge =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeName, nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.web_context,
                                            "user-content-manager", content, nullptr));
  // Turns off developer tools, script-opened windows and file-URL access for this view.
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);

  auto backend =
      std::make_shared<GtkWindowBackend>(runtime, options.label, window, view, options.maximizable);
  // This link is the user data of both the invoke handler and the destroy handler, and only the
  // destroy connection frees it.
  auto* link = new WebViewLink{&runtime, backend};
  g_signal_connect_data(content, (std::string("script-message-with-reply-received::") + kBridgeName).c_str(),
                        G_CALLBACK(on_invoke), link, nullptr, GConnectFlags{});
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect_data(
      window, "destroy", G_CALLBACK(on_window_destroyed), link,
      [](gpointer data, GClosure*) { delete static_cast<WebViewLink*>(data); }, GConnectFlags{});
  g_object_unref(content);  // the webview holds it

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  // Realizing creates the GdkWindow now, which gdk_window_set_functions below requires.
  gtk_widget_realize(GTK_WIDGET(window));
  if (!options.maximizable) {
    // Leaving out the maximize function removes the button and makes the
    // window manager refuse maximize requests.
    auto functions = GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE |
                                   (options.resizable ? GDK_FUNC_RESIZE : 0));
    gdk_window_set_functions(gtk_widget_get_window(GTK_WIDGET(window)), functions);
  }
  // Counted before anything can destroy the window, so the decrement in on_window_destroyed always
  // has a matching increment.
  ++runtime.open_windows;
  if (options.centered) {
    // The frame's size is known only once the window manager has framed the
    // window; until then the inner size stands in for it.
    (void)backend->center_on(nullptr);
    // Until the frame exists the first centring used the inner size; the map handler redoes it
    // with the real frame.
    g_signal_connect(window, "map-event", G_CALLBACK(centre_when_framed), backend.get());
  }

  webkit_web_view_load_uri(view, (std::string(kOriginPrefix) + options.url).c_str());
  if (options.visible) {
    gtk_widget_show(GTK_WIDGET(window));
  } else if (map_unseen(window)) {
    backend->mark_mapped_unseen();
  }
  return Window(backend);
}

void App::run() {
  Runtime& runtime = *runtime_;
  runtime.app = this;
  // Queued at high priority, so the setup hook runs first on the loop thread once gtk_main starts.
  // A failing hook prints its error and exits with 101 without returning to the loop.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* rt = static_cast<Runtime*>(data);
        if (rt->setup) {
          if (auto done = rt->setup(*rt->app); !done) {
            std::fprintf(stderr, "error while running the application: setup failed: %s\n",
                         done.error().c_str());
            std::fflush(stderr);
            std::_Exit(101);
          }
        }
        return G_SOURCE_REMOVE;
      },
      &runtime, nullptr);
  gtk_main();
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit skips destructors and atexit handlers, so both streams are flushed by hand just before
  // it.
  std::_Exit(0);
}

std::expected<App, std::string> Builder::build(Context context) && {
  // These set the process and display names GLib reports, before the toolkit starts.
  g_set_prgname(context.program_name.c_str());
  g_set_application_name(context.display_name.c_str());
  // X11 only, through Xwayland on a Wayland session: a Wayland compositor
  // places windows itself and may maximize or refuse focus to them, which
  // would break the window's rules (centred, never maximized, focused).
  // WebKit's processes start their toolkit from the environment, so it says
  // the same to them. Only this thread runs yet, so the change is safe.
  gdk_set_allowed_backends("x11");
  g_setenv("GDK_BACKEND", "x11", TRUE);
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    // The error names the display that could not be opened, or says DISPLAY is unset.
    return std::unexpected(display ? "cannot open display " + std::string(display)
                                   : std::string("cannot open display: DISPLAY is not set"));
  }
  auto runtime = std::make_unique<Runtime>();
  runtime->context = std::move(context);
  runtime->state = std::move(state_);
  runtime->handler = std::move(handler_);
  runtime->setup = std::move(setup_);
  // The building thread becomes the loop thread; create_window and run must be called on it.
  runtime->loop_thread = std::this_thread::get_id();
  // Ephemeral: nothing of the page (cache, storage, cookies) is kept on disk.
  runtime->web_context = webkit_web_context_new_ephemeral();
  // The document-viewer model turns off most of WebKit's memory caching.
  webkit_web_context_set_cache_model(runtime->web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The Runtime pointer is the scheme's user data; the unique_ptr then moves into App, and the
  // Runtime's address stays unchanged.
  webkit_web_context_register_uri_scheme(runtime->web_context, kScheme, serve, runtime.get(), nullptr);
  return App(std::move(runtime));
}

}  // namespace shell
