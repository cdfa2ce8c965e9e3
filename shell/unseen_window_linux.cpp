#include "shell/unseen_window_linux.h"

#include <utility>

#include "shell/glib_handle_linux.h"

namespace shell {
namespace {

constexpr guint kRevealLimitMs = 2000;

// Two animation frames: the first may still be the one in progress, so the
// second starts only after a frame with the page as it is now was rendered.
// Run in a world of its own, out of the page's reach.
constexpr const char* kTwoFrames =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))); return true;";
constexpr const char* kWorld = "pell-shell-frames";

void set_unseen(GtkWindow* window, bool unseen) {
  gtk_widget_set_opacity(GTK_WIDGET(window), unseen ? 0.0 : 1.0);
  gtk_window_set_skip_taskbar_hint(window, unseen);
  gtk_window_set_skip_pager_hint(window, unseen);
  if (unseen) {
    RegionPtr nothing(cairo_region_create());
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nothing.get());
  } else {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nullptr);
  }
}

// One reveal in flight, shared by its time limit, the script's answer and the
// paint that follows it; freed when the last of them lets go.
struct Reveal {
  ObjectPtr<GtkWindow> window;
  ObjectPtr<WebKitWebView> view;
  std::function<void()> revealed;
  int holders = 1;
  bool done = false;
  guint limit = 0;
  ObjectPtr<GdkFrameClock> clock = nullptr;
  gulong after_paint = 0;
};

Reveal* hold(Reveal* reveal) {
  ++reveal->holders;
  return reveal;
}

void release(Reveal* reveal) {
  if (--reveal->holders > 0) return;
  delete reveal;
}

void finish(Reveal* reveal) {
  if (reveal->done) return;
  reveal->done = true;
  hold(reveal);  // the handlers let go below
  if (reveal->limit) g_source_remove(std::exchange(reveal->limit, 0));
  if (reveal->after_paint) {
    g_signal_handler_disconnect(reveal->clock.get(), std::exchange(reveal->after_paint, 0));
  }
  reveal->clock.reset();
  set_unseen(reveal->window.get(), false);
  if (reveal->revealed) reveal->revealed();
  release(reveal);
}

// The script has seen its frame rendered; the window shows what the toolkit
// paints next, which holds that frame.
void after_next_paint(Reveal* reveal) {
  if (reveal->done) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(reveal->window.get()));
  if (!clock) {
    finish(reveal);
    return;
  }
  reveal->clock = share_object(clock);
  reveal->after_paint = g_signal_connect_data(
      clock, "after-paint",
      G_CALLBACK(+[](GdkFrameClock*, gpointer data) { finish(static_cast<Reveal*>(data)); }), hold(reveal),
      [](gpointer data, GClosure*) { release(static_cast<Reveal*>(data)); }, GConnectFlags{});
  gtk_widget_queue_draw(GTK_WIDGET(reveal->view.get()));
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

}  // namespace

bool map_unseen(GtkWindow* window) {
  if (!gdk_screen_is_composited(gtk_widget_get_screen(GTK_WIDGET(window)))) return false;
  set_unseen(window, true);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_show(GTK_WIDGET(window));
  return true;
}

void reveal_when_drawn(GtkWindow* window, WebKitWebView* view, std::function<void()> revealed) {
  auto* reveal = new Reveal{share_object(window), share_object(view), std::move(revealed)};
  reveal->limit = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kRevealLimitMs,
      [](gpointer data) -> gboolean {
        auto* r = static_cast<Reveal*>(data);
        r->limit = 0;
        finish(r);
        return G_SOURCE_REMOVE;
      },
      hold(reveal), [](gpointer data) { release(static_cast<Reveal*>(data)); });
  webkit_web_view_call_async_javascript_function(
      view, kTwoFrames, -1, nullptr, kWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Reveal*>(data);
        GError* error = nullptr;
        ObjectPtr<JSCValue> value(  // only its arrival counts
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error));
        ErrorPtr failed(error);
        if (failed) {
          finish(r);  // nothing will draw: show what there is
        } else {
          after_next_paint(r);
        }
        release(r);
      },
      hold(reveal));
  release(reveal);
}

}  // namespace shell
