/*
 * Creates the hidden main window and starts the detached fallback thread that shows it after the
 * delay unless ready has already done so. A failure of either step becomes the error string handed
 * back to the builder's setup.
 */
#include <string>
#include <system_error>
#include <thread>

#include "window/src/main/first_show.h"

namespace window {

std::expected<void, std::string> setup_window(shell::App& app, const StartView& view) {
  auto window = app.create_window(main_window_options(view));
  if (!window) return std::unexpected(window.error());
  try {
    // std::thread keeps its own copy of the window argument, so the detached thread does not
    // depend on this local after setup_window returns.
    std::thread(show_fallback, *window).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(std::string("failed to start the show-fallback thread: ") + error.what());
  }
  return {};
}

}  // namespace window
