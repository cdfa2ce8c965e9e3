// Test support: a private headless Wayland compositor (weston), the session a
// Wayland desktop gives its programs beside the X server they reach through
// DISPLAY.
#pragma once

#include <string>
#include <vector>

#include "shell/tests/x_session.h"

namespace shell::testing {

class WaylandSession {
 public:
  // weston's headless backend on a socket of its own, waiting until it listens.
  WaylandSession();
  ~WaylandSession();

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  // What a program of this session finds in its environment: WAYLAND_DISPLAY
  // and XDG_RUNTIME_DIR.
  std::vector<std::string> environment() const;

 private:
  test_support::TempFolder runtime_dir_;
  Child compositor_;
  std::string socket_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace shell::testing
