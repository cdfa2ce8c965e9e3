/*
 * Starts a private headless compositor in a fresh runtime folder and waits until its socket file
 * appears. ok() becomes true only if that socket shows up while the compositor is still running;
 * environment() then gives clients the two variables that lead to it.
 */
#include "shell/tests/wayland_session.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace shell::testing {

using test_support::eventually;

WaylandSession::WaylandSession() : socket_("pell-wayland") {
  // Clients and the compositor insist on a private runtime folder.
  chmod(runtime_dir_.path().c_str(), 0700);
  const std::filesystem::path log = runtime_dir_.path() / "weston.log";
  // Bare names such as WAYLAND_DISPLAY and DISPLAY remove those variables from the inherited
  // environment instead of setting them.
  compositor_ =
      Child::start({"weston", "--backend=headless-backend.so", "--socket=" + socket_, "--idle-time=0"},
                   {"XDG_RUNTIME_DIR=" + runtime_dir_.path().string(), "WAYLAND_DISPLAY", "DISPLAY",
                    "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                   log, log);
  const std::filesystem::path socket = runtime_dir_.path() / socket_;
  // The wait also ends as soon as the compositor exits, so a failed start is reported with its log
  // rather than after 20 s.
  const bool listening = eventually([&] { return std::filesystem::exists(socket) || !compositor_.running(); },
                                    std::chrono::seconds(20));
  if (!listening || !compositor_.running()) {
    error_ = "weston did not start: " + test_support::read_text(log);
    return;
  }
  ok_ = true;
}

WaylandSession::~WaylandSession() {
  compositor_.terminate();
}

std::vector<std::string> WaylandSession::environment() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_dir_.path().string()};
}

}  // namespace shell::testing
