/*
 * Shows the hidden main window exactly once. Two paths race for it: the page's ready command and a
 * detached fallback thread that waits first. Each claims a shared atomic flag with exchange(true),
 * and only the caller that gets false back acts. ready centres, shows and focuses the window,
 * while the fallback only shows it. The _with forms take the flag and the delay as arguments.
 */
#include "window/src/main/first_show.h"

#include <thread>

namespace window {
namespace {

// The one piece of process-wide state: set once by whichever of ready and
// the fallback shows the window first, never cleared.
std::atomic<bool> window_shown{false};

}  // namespace

shell::WindowOptions main_window_options(const StartView& view) {
  shell::WindowOptions options;
  options.label = "main";
  options.url = view.url;
  options.title = "Pell";
  options.width = view.width;
  options.height = view.height;
  options.min_size = {{320, 420}};
  // The window starts hidden, so nothing appears until ready or the fallback claims the flag.
  options.visible = false;
  options.maximizable = false;
  options.resizable = true;
  options.centered = true;
  return options;
}

Answer ready(const shell::Window& window) {
  return ready_with(window_shown, window);
}

void show_fallback(const shell::Window& window) {
  show_fallback_with(window_shown, window, kShowFallbackDelay);
}

Answer ready_with(std::atomic<bool>& shown, const shell::Window& window) {
  // exchange returns the old value, so a second call, or a call after the fallback has won,
  // answers null without touching the window.
  if (shown.exchange(true, std::memory_order_seq_cst)) return null_answer();
  (void)window.center();
  // When showing fails, the flag stays set, so the fallback will not try again; the error goes
  // back to the page as the answer.
  if (auto showing = window.show(); !showing) return std::unexpected(showing.error());
  (void)window.set_focus();
  return null_answer();
}

void show_fallback_with(std::atomic<bool>& shown, const shell::Window& window,
                        std::chrono::nanoseconds delay) {
  std::this_thread::sleep_for(delay);
  // The sleep comes before the claim, so a ready that arrives within the delay wins and the
  // fallback then does nothing.
  if (!shown.exchange(true, std::memory_order_seq_cst)) (void)window.show();
}

}  // namespace window
