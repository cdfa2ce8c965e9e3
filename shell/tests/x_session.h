// Test support: a private X server (Xvfb) with an optional window manager
// (metacity), processes started on it, and the desktop tools that inspect it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/eventually.h"
#include "testing/file_text.h"
#include "testing/temp_folder.h"

namespace shell::testing {

// A started process; killed (SIGKILL) and reaped if still running when dropped.
class Child {
 public:
  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  // Starts argv[0] (searched in PATH) with the current environment plus
  // `environment` ("NAME=value" sets, "NAME" alone removes); stdout and stderr
  // go to the given files when not empty, and it runs in `working_folder` when
  // one is given, else in ours.
  static Child start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                     const std::filesystem::path& out = {}, const std::filesystem::path& err = {},
                     const std::filesystem::path& working_folder = {});

  pid_t pid() const { return pid_; }
  // The exit status (or 128 + signal) once it has ended within `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();
  void terminate();  // SIGTERM, then waits up to 2 s, then SIGKILL

 private:
  void kill_if_running();  // SIGKILL and reap, unless it has ended
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// How long a window took from its creation (hidden) to being viewable, as
// bounds that hold however late the polls saw each change.
struct ShowingTime {
  std::chrono::milliseconds at_least{0};
  std::chrono::milliseconds at_most{0};
};

class XSession {
 public:
  // Xvfb on a free display with one 1280 x 800 screen; with metacity when asked,
  // waiting until the window manager has taken the screen.
  explicit XSession(bool window_manager);
  ~XSession();

  const std::string& display() const { return display_; }
  bool ok() const { return ok_; }
  bool has_window_manager() const { return window_manager_.pid() > 0; }
  const std::string& error() const { return error_; }

  // Runs a shell command with DISPLAY set to this session; its stdout.
  std::string run(const std::string& command) const;

  // The id of the top-level client window with this exact title that a user
  // sees (viewable and not fully transparent), or nothing.
  std::optional<std::string> viewable_window(const std::string& title) const;

  // Gives the root window a background of one colour (0xRRGGBB) and paints
  // the screen with it, so that what lies beneath a window is known.
  void paint_root(unsigned rgb_hex) const;

  // Asks the window with this exact title to close, as its close button does:
  // through the window manager, or without one with the message that the
  // button sends.
  void close_window(const std::string& title) const;

  // Waits until a window with that title is seen; the time it took.
  std::optional<std::chrono::milliseconds> wait_viewable(const std::string& title,
                                                         std::chrono::milliseconds timeout) const;

  // Waits until a window with that title, created by a process started after
  // `since`, is seen; the time from its creation to its showing.
  std::optional<ShowingTime> wait_shown(const std::string& title, std::chrono::steady_clock::time_point since,
                                        std::chrono::milliseconds timeout) const;

 private:
  // Whether the window `id` is viewable and not fully transparent.
  bool seen(const std::string& id) const;

  test_support::TempFolder dir_;
  Child server_;
  Child window_manager_;
  std::string display_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace shell::testing
