// The real program on a private X server with metacity (or without a window
// manager, where a test asks for that), with a data folder of its own
// (settings.json, History.sqlite, the fake core's port file), a private
// PulseAudio server when a test wants microphones, and the desktop tools to
// look at the window and click into it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/tests/capture.h"
#include "shell/tests/x_session.h"
#include "testing/eventually.h"
#include "testing/temp_folder.h"
#include "window/services/tests/fake_core.h"
#include "window/services/tests/pulse_server.h"

namespace window::testing {

using namespace std::chrono_literals;

using shell::testing::Box;
using shell::testing::Capture;

// The accent colour of the page's style sheet (selected tab, primary button,
// hovered row).
inline constexpr unsigned kAccent = 0x2f7cf6;
// The page's background and text (light theme).
inline constexpr unsigned kBackground = 0xf5f4f7;
inline constexpr unsigned kText = 0x1d1d1f;

class RealWindow : public ::testing::Test {
 protected:
  // On a desktop with metacity, whose compositor is on, or on a bare X server.
  explicit RealWindow(bool window_manager = true) : x_(window_manager) {}
  void SetUp() override;
  void TearDown() override;

  // <LOCALAPPDATA>/Pell, where the program finds its files.
  std::filesystem::path data_folder() const { return home_.path() / "local" / "Pell"; }

  // A PulseAudio server with these microphones, reached by the program.
  void start_audio(const std::vector<services::testing::PulseServer::Microphone>& microphones,
                   const std::string& default_source);
  // The fake core on its script, its port file in the data folder.
  void start_core(const std::vector<std::string>& script);
  const services::testing::FakeCore& core() const { return *core_; }

  // Starts the program with these arguments and returns at once. It runs in
  // its home folder, as from a user's terminal, not in the test's (the build
  // tree).
  void launch(const std::vector<std::string>& args);
  // Starts the program with these arguments; waits until its window is shown
  // and the page has painted (the accent colour is on screen). Its id.
  std::string start_window(const std::vector<std::string>& args);
  shell::testing::Child& program() { return program_; }
  std::string program_errors() const;

  // Resizes the inner area and waits until the page has painted at that size.
  void resize(const std::string& id, int width, int height);
  Capture capture(const std::string& id) const;
  // Waits until a capture satisfies `ready`; the last capture either way.
  template <typename Check>
  Capture capture_until(const std::string& id, Check ready,
                        std::chrono::milliseconds timeout = test_support::kEventually) const {
    return test_support::last_read_until([&] { return capture(id); }, ready, 100ms, timeout);
  }
  // Saves the window as <screenshots>/<name>.png, the pointer moved away first.
  void screenshot(const std::string& id, const std::string& name) const;
  // A left click at a point of the window's inner area.
  void click(const std::string& id, int x, int y) const;
  // The text on the clipboard (read while its owner runs), or nothing.
  std::optional<std::string> clipboard() const;
  // Closes the window as its close button does and expects the program to end with 0.
  void close_and_expect_exit_0();

  shell::testing::XSession x_;
  // What launch starts: pell-window as built, unless a test names another copy.
  std::filesystem::path program_file_ = PELL_WINDOW;

 private:
  test_support::TempFolder home_;
  test_support::TempFolder logs_;
  test_support::TempFolder audio_folder_;
  std::optional<services::testing::PulseServer> audio_;
  std::optional<services::testing::FakeCore> core_;
  shell::testing::Child program_;

  // Runs the shell command `wait`, then captures the window.
  Capture capture_after(const std::string& id, const std::string& wait) const;
};

using test_support::eventually;

}  // namespace window::testing
