/*
 * Drives one GTK window holding a WebKit view. Each command either runs at once on the loop thread
 * or is posted there through an idle source that keeps the backend alive, and the work of each
 * command first checks destroyed_. Showing takes two steps: after the view's first load commit,
 * the hidden window is mapped unseen and reveal_ becomes pending; show() then starts the reveal,
 * and focus asked for meanwhile waits for revealed(). Queries answer flags as true/false and
 * sizes, positions and monitors as JSON in physical pixels.
 */
#include "shell/window_backend_linux.h"

#include <utility>

#include "json/json.h"
#include "shell/page_scheme_linux.h"
#include "shell/unseen_window_linux.h"
#include "shell/x11_time_linux.h"

namespace shell {
namespace {

// Runs on the loop thread with the backend kept alive until it has run.
struct Posted {
  // This strong reference keeps the backend alive until the idle source is destroyed, even if
  // every handle is dropped meanwhile.
  std::shared_ptr<GtkWindowBackend> backend;
  std::function<void(GtkWindowBackend&)> action;
};

// The monitor that holds the window, or nullptr before it has been realized.
GdkMonitor* monitor_holding(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // Before realization there is no GdkWindow, and callers fall back: center_on picks the primary
  // or first monitor, and write_monitor writes null.
  if (!gdk_window) return nullptr;
  return gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), gdk_window);
}

void write_size(json::Writer& out, int width, int height) {
  out.begin_object().key("width").number(width).key("height").number(height).end_object();
}

void write_position(json::Writer& out, int x, int y) {
  out.begin_object().key("x").number(x).key("y").number(y).end_object();
}

void write_monitor(json::Writer& out, GdkMonitor* monitor) {
  if (!monitor) {
    out.null();
    return;
  }
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  // Geometry is in logical pixels and is multiplied by the monitor's integer scale, so a 1280 x
  // 800 monitor at scale 2 is reported as 2560 x 1600.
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
  out.key("position");
  write_position(out, geometry.x * scale, geometry.y * scale);
  out.key("scaleFactor").number(scale).end_object();
}

}  // namespace

GtkWindowBackend::GtkWindowBackend(std::thread::id loop_thread, std::string label, GtkWindow* window,
                                   WebKitWebView* view, bool maximizable)
    : loop_thread_(loop_thread),
      label_(std::move(label)),
      window_(window),
      view_(view),
      maximizable_(maximizable) {}

Status GtkWindowBackend::center() {
  return now_or_posted([](GtkWindowBackend& w) { return w.center_now(); });
}

Status GtkWindowBackend::show() {
  return now_or_posted([](GtkWindowBackend& w) { return w.show_now(); });
}

Status GtkWindowBackend::set_focus() {
  return now_or_posted([](GtkWindowBackend& w) { return w.focus_now(); });
}

Status GtkWindowBackend::close() {
  // close always posts, even on the loop thread, and answers success before the window is asked to
  // close. A failure from close_now is dropped.
  post([](GtkWindowBackend& w) { (void)w.close_now(); });
  return {};
}

bool GtkWindowBackend::shows_own_content() const {
  return !destroyed_ && is_own_uri(webkit_web_view_get_uri(view_));
}

void GtkWindowBackend::post(std::function<void(GtkWindowBackend&)> action) {
  // The destroy notify deletes Posted, and with it the strong reference, once the idle source is
  // destroyed after its single run.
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

Status GtkWindowBackend::gone() const {
  return std::unexpected("the window \"" + label_ + "\" has been destroyed");
}

Status GtkWindowBackend::center_now() {
  if (destroyed_) return gone();
  return center_on(monitor_holding(window_));
}

Status GtkWindowBackend::show_now() {
  if (destroyed_) return gone();
  // none means a plain show. pending means the window was mapped unseen and is now revealed. With
  // running, a reveal is already under way, so a second show does nothing.
  if (reveal_ == Reveal::none) {
    gtk_widget_show(GTK_WIDGET(window_));
  } else if (reveal_ == Reveal::pending) {
    reveal_ = Reveal::running;
    // The reveal callback holds only a weak reference, so it does not keep the backend alive, and
    // revealed() is skipped for a backend already gone.
    std::weak_ptr<GtkWindowBackend> self = weak_from_this();
    reveal_when_drawn(window_, view_, [self] {
      if (auto backend = self.lock()) backend->revealed();
    });
  }
  return {};
}

void GtkWindowBackend::map_unseen_once_committed() {
  using Self = std::weak_ptr<GtkWindowBackend>;
  g_signal_connect_data(
      view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_COMMITTED) return;
        // The weak pointer is locked before the disconnect, because disconnecting releases the
        // closure whose destroy notify deletes the Self that data points to.
        const auto backend = static_cast<Self*>(data)->lock();
        g_signal_handlers_disconnect_by_data(view, data);  // the first commit only
        if (backend) backend->map_unseen_now();
      }),
      new Self(weak_from_this()), [](gpointer data, GClosure*) { delete static_cast<Self*>(data); },
      GConnectFlags{});
}

void GtkWindowBackend::map_unseen_now() {
  // Shown already (by the fallback, say): it stays as it is.
  if (destroyed_ || gtk_widget_get_visible(GTK_WIDGET(window_))) return;
  // Without a compositing manager, map_unseen does nothing and reveal_ stays none, so the later
  // show() maps the window plainly.
  if (map_unseen(window_)) reveal_ = Reveal::pending;
}

Status GtkWindowBackend::focus_now() {
  if (destroyed_) return gone();
  // Focus follows the showing: an unseen window takes it once it is seen.
  if (reveal_ == Reveal::running) {
    // Repeated requests during a reveal collapse into one pending focus.
    focus_when_revealed_ = true;
    return {};
  }
  gtk_window_present_with_time(window_, user_time(gtk_widget_get_window(GTK_WIDGET(window_))));
  return {};
}

void GtkWindowBackend::revealed() {
  reveal_ = Reveal::none;
  // exchange clears the flag before focusing, so the request runs once; reveal_ is already none,
  // so focus_now presents the window at once.
  if (std::exchange(focus_when_revealed_, false)) (void)focus_now();
}

Status GtkWindowBackend::close_now() {
  if (destroyed_) return gone();
  gtk_window_close(window_);
  return {};
}

Status GtkWindowBackend::center_on(GdkMonitor* monitor) {
  if (destroyed_) return gone();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // If the window's own monitor is unknown, the primary monitor is used, then monitor 0; with no
  // monitor at all, centring fails.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::unexpected(std::string("no monitor to centre the window on"));
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Once mapped, the frame extents include the decoration added around the window, so the title
  // bar is centred too; before mapping, only the client size is known.
  if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    GdkRectangle frame;  // the outer size, title bar included
    gdk_window_get_frame_extents(gdk_window, &frame);
    width = frame.width;
    height = frame.height;
  } else {
    gtk_window_get_size(window_, &width, &height);
  }
  // Example: a work area at x 0 and 1280 wide with a frame 400 wide gives x = 0 + (1280 − 400) / 2
  // = 440.
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

// Sizes and positions in physical pixels.
std::optional<Answer> GtkWindowBackend::query(std::string_view command) {
  // A destroyed window answers every command with an error; a command that neither query_flag nor
  // query_value recognizes gives nullopt.
  if (destroyed_) return std::unexpected(gone().error());
  if (const auto flag = query_flag(command)) return std::string(*flag ? "true" : "false");
  if (auto value = query_value(command)) return std::move(*value);
  return std::nullopt;
}

std::optional<bool> GtkWindowBackend::query_flag(std::string_view command) const {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  const GdkWindowState state = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState{};
  // A window that is mapped unseen, or still being revealed, is visible to GTK but reported as not
  // visible until reveal_ returns to none.
  if (command == "window:is-visible") return gtk_widget_get_visible(widget) && reveal_ == Reveal::none;
  if (command == "window:is-focused") return gtk_window_is_active(window_);
  if (command == "window:is-maximized") return gtk_window_is_maximized(window_);
  if (command == "window:is-minimized") return (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (command == "window:is-fullscreen") return (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (command == "window:is-decorated") return gtk_window_get_decorated(window_);
  if (command == "window:is-resizable") return gtk_window_get_resizable(window_);
  if (command == "window:is-maximizable") return maximizable_;
  if (command == "window:is-minimizable" || command == "window:is-closable") return true;
  if (command == "window:is-enabled") return gtk_widget_get_sensitive(widget);
  return std::nullopt;
}

std::optional<std::string> GtkWindowBackend::query_value(std::string_view command) const {
  GtkWidget* widget = GTK_WIDGET(window_);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  // GTK sizes are logical; each size and position below is multiplied by the widget's scale factor
  // to give physical pixels.
  const int scale = gtk_widget_get_scale_factor(widget);
  json::Writer out;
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
    // Before realization, frame stays zeroed, so the outer size and position come out as zeros.
    if (gdk_window) gdk_window_get_frame_extents(gdk_window, &frame);
    if (command == "window:outer-size") {
      write_size(out, frame.width * scale, frame.height * scale);
    } else {
      write_position(out, frame.x * scale, frame.y * scale);
    }
  } else if (command == "window:inner-position") {
    int x = 0;
    int y = 0;
    // The origin is the client area's top-left corner on the root window, without the frame,
    // unlike outer-position.
    if (gdk_window) gdk_window_get_origin(gdk_window, &x, &y);
    write_position(out, x * scale, y * scale);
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
    return std::nullopt;
  }
  return out.take();
}

}  // namespace shell
