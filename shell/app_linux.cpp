// The shell on GTK 3 and WebKitGTK 4.1: the toolkit's start, the windows with
// their webviews, and the event loop.
//
// WebKit delivers the page-file requests and the page's script messages on the
// main thread, which is the loop thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "shell/glib_handle_linux.h"
#include "shell/invoke_bridge_linux.h"
#include "shell/page_scheme_linux.h"
#include "shell/shell.h"
#include "shell/unseen_window_linux.h"
#include "shell/window_backend_linux.h"

namespace shell {

class Runtime {
 public:
  Context context;
  std::shared_ptr<std::any> state;
  InvokeHandler handler;
  SetupHook setup;
  std::thread::id loop_thread;
  ObjectPtr<WebKitWebContext> web_context;
  int open_windows = 0;
  App* app = nullptr;
};

namespace {

// Ties a window to its backend and the runtime; freed with the window.
struct WindowLink {
  Runtime* runtime;
  std::shared_ptr<GtkWindowBackend> backend;
};

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* link = static_cast<WindowLink*>(data);
  link->backend->mark_destroyed();
  if (--link->runtime->open_windows == 0) gtk_main_quit();
}

// Centres the window by its outer frame on its first map, once framed.
gboolean centre_when_framed(GtkWidget* window, GdkEvent*, gpointer backend) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(centre_when_framed), backend);
  (void)static_cast<GtkWindowBackend*>(backend)->center_on(nullptr);
  return FALSE;
}

void set_icon(GtkWindow* window, const std::vector<std::uint8_t>& png) {
  ObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  if (gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(window, icon);
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
}

// The steps of App::create_window, in the order in which it takes them.

// A webview on the shared web context with the bridge's content: no developer
// tools, no windows opened by the page's script, and no reach from file URLs
// to other files or origins.
WebKitWebView* new_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  return view;
}

// A new top-level window with its title, size, size rules and icon; not yet
// realized.
GtkWindow* new_window(const WindowOptions& options, const std::optional<std::vector<std::uint8_t>>& icon) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(std::lround(options.width)),
                              static_cast<int>(std::lround(options.height)));
  gtk_window_set_resizable(window, options.resizable);
  if (options.min_size) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(options.min_size->first));
    geometry.min_height = static_cast<int>(std::lround(options.min_size->second));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (icon) set_icon(window, *icon);
  return window;
}

// The page's calls go to the handler, and the window's destruction is told to
// its backend and the runtime.
void connect_page_and_window(Runtime& runtime, GtkWindow* window, WebKitUserContentManager* content,
                             const std::shared_ptr<GtkWindowBackend>& backend) {
  take_page_calls(content, InvokeTarget{&runtime.context, runtime.state.get(), &runtime.handler}, backend);
  g_signal_connect_data(
      window, "destroy", G_CALLBACK(on_window_destroyed), new WindowLink{&runtime, backend},
      [](gpointer data, GClosure*) { delete static_cast<WindowLink*>(data); }, GConnectFlags{});
}

// The view put in the window and the window realized, so that it has the
// native window on which the window manager's functions are set.
void realize_with_view(GtkWindow* window, WebKitWebView* view, const WindowOptions& options) {
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_realize(GTK_WIDGET(window));
  if (!options.maximizable) {
    // Leaving out the maximize function removes the button and makes the
    // window manager refuse maximize requests.
    auto functions = GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE |
                                   (options.resizable ? GDK_FUNC_RESIZE : 0));
    gdk_window_set_functions(gtk_widget_get_window(GTK_WIDGET(window)), functions);
  }
}

// Centred before the window is first mapped, and again by its frame once the
// window manager has framed it.
void centre_before_map(GtkWindow* window, GtkWindowBackend& backend) {
  // The frame's size is known only once the window manager has framed the
  // window; until then the inner size stands in for it. Needed for as long
  // as X11 window managers add the frame after the map request.
  (void)backend.center_on(nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(centre_when_framed), &backend);
}

// Shown at once, or mapped unseen once its page has committed so that the
// page paints before the window is seen (see map_unseen); last, once the
// window is complete and its page loading.
void show_or_map_unseen(GtkWindow* window, GtkWindowBackend& backend, bool visible) {
  if (visible) {
    gtk_widget_show(GTK_WIDGET(window));
  } else {
    backend.map_unseen_once_committed();
  }
}

}  // namespace

App::App(std::unique_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

std::expected<Window, std::string> App::create_window(const WindowOptions& options) {
  Runtime& runtime = *runtime_;
  if (std::this_thread::get_id() != runtime.loop_thread) {
    return std::unexpected(std::string("windows are created on the event-loop thread"));
  }
  ObjectPtr<WebKitUserContentManager> content = bridged_content();  // the webview holds it as well
  WebKitWebView* view = new_web_view(runtime.web_context.get(), content.get());
  keep_on_own_pages(view);
  // The page's load first: it starts WebKit's web process, whose start takes
  // longer than all that follows here, so that the window is made meanwhile.
  // Nothing of the page reaches the loop before this function has returned.
  webkit_web_view_load_uri(view, own_uri(options.url).c_str());
  GtkWindow* window = new_window(options, runtime.context.window_icon);
  auto backend = std::make_shared<GtkWindowBackend>(runtime.loop_thread, options.label, window, view,
                                                    options.maximizable);
  connect_page_and_window(runtime, window, content.get(), backend);
  realize_with_view(window, view, options);
  ++runtime.open_windows;
  if (options.centered) centre_before_map(window, *backend);
  show_or_map_unseen(window, *backend, options.visible);
  start_script_engine_when_idle();
  return Window(backend);
}

void App::run() {
  Runtime& runtime = *runtime_;
  runtime.app = this;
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
  std::_Exit(0);
}

std::expected<App, std::string> Builder::build(Context context) && {
  g_set_prgname(context.program_name.c_str());
  g_set_application_name(context.display_name.c_str());
  // X11 only, through Xwayland on a Wayland session: a Wayland compositor
  // places windows itself and may maximize or refuse focus to them, which
  // would break the window's rules (centred, never maximized, focused).
  // WebKit's processes start their toolkit from the environment, so it says
  // the same to them. Only this thread runs yet, so the change is safe.
  // Needed for as long as Wayland gives a client no say in where its window
  // goes and whether it takes the focus.
  gdk_set_allowed_backends("x11");
  g_setenv("GDK_BACKEND", "x11", TRUE);
  // The page is drawn on the CPU into shared memory rather than through
  // WebKit's DMA-BUF renderer, unless the user asks for that renderer: a
  // settings page gains nothing from the GPU, while setting the renderer up
  // (EGL here, a GL compositor in the web process, and on a machine without a
  // GPU the software rasterizer compiling its shaders) costs the page's first
  // frame more than all of its drawing.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return std::unexpected(display ? "cannot open display " + std::string(display)
                                   : std::string("cannot open display: DISPLAY is not set"));
  }
  auto runtime = std::make_unique<Runtime>();
  runtime->context = std::move(context);
  runtime->state = std::move(state_);
  runtime->handler = std::move(handler_);
  runtime->setup = std::move(setup_);
  runtime->loop_thread = std::this_thread::get_id();
  // Ephemeral: nothing of the page (cache, storage, cookies) is kept on disk.
  runtime->web_context.reset(webkit_web_context_new_ephemeral());
  webkit_web_context_set_cache_model(runtime->web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  serve_page_files(runtime->web_context.get(), runtime->context);
  return App(std::move(runtime));
}

}  // namespace shell
