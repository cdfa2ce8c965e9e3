// The one window and its single first showing: either the page's `ready`
// after its first drawing, or the fallback 6 s after the window was created,
// whichever comes first, decided by one process-wide once flag.
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <string>

#include "shell/shell.h"
#include "window/src/main/start_view.h"
#include "window/src/page/dispatch.h"

namespace window {

inline constexpr std::chrono::seconds kShowFallbackDelay{6};

// How setup_window describes the window `main` for a view.
shell::WindowOptions main_window_options(const StartView& view);

// Creates the window `main`, hidden, and starts the detached fallback thread.
std::expected<void, std::string> setup_window(shell::App& app, const StartView& view);

// The page's first drawing is done: centre, show and focus the window, once.
Answer ready(const shell::Window& window);

// The fallback thread's body: after the delay, shows the window unless it has
// been shown.
void show_fallback(const shell::Window& window);

// The same two over a given flag and delay, so that tests need not share the
// process's flag or wait 6 s.
Answer ready_with(std::atomic<bool>& window_shown, const shell::Window& window);
void show_fallback_with(std::atomic<bool>& window_shown, const shell::Window& window,
                        std::chrono::nanoseconds delay);

}  // namespace window
