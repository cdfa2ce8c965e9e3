/*
 * RealWindow runs the pell-window program in the fixture's X server (x_), with its own home, log
 * folder, and optionally a fake audio server and a fake core, and watches it through command-line
 * X tools. SetUp checks the X server and makes the data and screenshot folders; launch starts the
 * program with a fixed environment; start_window waits until a window named "Pell" is viewable and
 * painted; capture, click, clipboard and resize then act on that window by its X id, and TearDown
 * terminates the program whatever state the test left it in.
 */
#include "window/tests/end_to_end/real_window.h"

#include <cstdlib>

namespace window::testing {
namespace {

using test_support::read_text;

// Gives the number written right after the first occurrence of label, or -1 when label is absent;
// atoi skips leading spaces, so "  Width: 640" with "Width:" gives 640, and 0 when no digits
// follow.
int number_after(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

void RealWindow::SetUp() {
  // Asserting in SetUp ends the test at once when the X server did not start.
  ASSERT_TRUE(x_.ok()) << x_.error();
  std::filesystem::create_directories(data_folder());
  std::filesystem::create_directories(SCREENSHOT_DIR);
}

void RealWindow::TearDown() {
  program_.terminate();
}

void RealWindow::start_audio(const std::vector<services::testing::PulseServer::Microphone>& microphones,
                             const std::string& default_source) {
  // emplace replaces any server started before; when it is not running, its log shows why.
  audio_.emplace(audio_folder_.path(), microphones, default_source);
  ASSERT_TRUE(audio_->running()) << read_text(audio_folder_.path() / "pulse.log");
}

void RealWindow::start_core(const std::vector<std::string>& script) {
  core_.emplace(PELL_FAKE_CORE, data_folder(), script);
  ASSERT_TRUE(core_->running());
}

void RealWindow::launch(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {program_file_.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // Without an audio server of the test's own, one that does not exist: the
  // machine's own devices stay out of the test.
  const std::string audio =
      audio_ ? audio_->address() : "unix:" + (audio_folder_.path() / "no-server").string();
  // LANGUAGE=en and LANG=C.UTF-8 fix the page's language, and the session bus address is disabled;
  // logs go to the log folder's out and err files.
  program_ = shell::testing::Child::start(
      argv,
      {"DISPLAY=" + x_.display(), "HOME=" + home_.path().string(),
       "LOCALAPPDATA=" + (home_.path() / "local").string(),
       "DBUS_SESSION_BUS_ADDRESS=disabled:", "PULSE_SERVER=" + audio, "LANGUAGE=en", "LC_ALL", "LC_MESSAGES",
       "LANG=C.UTF-8", "XDG_CACHE_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY"},
      logs_.path() / "out", logs_.path() / "err", home_.path());
}

std::string RealWindow::start_window(const std::vector<std::string>& args) {
  launch(args);
  // A failure here is added rather than asserted because the function returns a value; the empty
  // id it gives back is what callers assert against.
  if (!x_.wait_viewable("Pell", test_support::kEventually)) {
    ADD_FAILURE() << "no window shown: " << program_errors();
    return {};
  }
  std::string id = x_.viewable_window("Pell").value_or("");
  // Off the window, so that no hover highlight is in the pictures.
  x_.run("timeout 60 xdotool mousemove 0 0");
  // The page counts as painted once the accent colour appears anywhere in the window.
  const Capture painted =
      capture_until(id, [](const Capture& shot) { return shot.find(kAccent).has_value(); });
  EXPECT_TRUE(painted.find(kAccent)) << "the page did not paint";
  return id;
}

std::string RealWindow::program_errors() const {
  return read_text(logs_.path() / "err");
}

void RealWindow::resize(const std::string& id, int width, int height) {
  // --sync makes xdotool return only once the window has its new size.
  x_.run("timeout 60 xdotool windowsize --sync " + id + " " + std::to_string(width) + " " +
         std::to_string(height));
  // Painted at the new size once the accent colour is on screen again.
  const Capture shot = capture_until(id, [&](const Capture& c) {
    return c.width == width && c.height == height && c.find(kAccent).has_value();
  });
  EXPECT_EQ(shot.width, width);
  EXPECT_EQ(shot.height, height);
}

Capture RealWindow::capture(const std::string& id) const {
  // The wait command "true" does nothing, so the picture is taken at once.
  return capture_after(id, "true");
}

Capture RealWindow::capture_after(const std::string& id, const std::string& wait) const {
  const auto file = logs_.path() / "capture.rgb";
  // Removed first, so a failed import cannot leave an older picture to be read as this one.
  std::filesystem::remove(file);
  x_.run("timeout 60 sh -c \"" + wait + "; import -window " + id + " -depth 8 rgb:" + file.string() +
         "\" 2>/dev/null");
  const std::string info = x_.run("timeout 60 xwininfo -id " + id);
  Capture shot;
  shot.width = number_after(info, "Width:");
  shot.height = number_after(info, "Height:");
  shot.rgb = read_text(file);
  // The file must hold exactly width × height × 3 bytes of 8-bit RGB; a 400×300 window needs
  // 360000, and any mismatch gives an empty Capture.
  if (shot.width <= 0 || shot.height <= 0 || shot.rgb.size() != std::size_t(shot.width) * shot.height * 3) {
    return Capture{};
  }
  return shot;
}

void RealWindow::screenshot(const std::string& id, const std::string& name) const {
  x_.run("timeout 60 xdotool mousemove 0 0");
  std::this_thread::sleep_for(200ms);  // the hover highlight goes
  x_.run("timeout 60 import -window " + id + " " + std::string(SCREENSHOT_DIR) + "/" + name + ".png");
}

void RealWindow::click(const std::string& id, int x, int y) const {
  x_.run("timeout 60 xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) +
         " click 1");
}

std::optional<std::string> RealWindow::clipboard() const {
  const auto file = logs_.path() / "clipboard";
  std::filesystem::remove(file);
  // "ok" is printed only when xclip succeeds, so a clipboard that xclip cannot read gives
  // std::nullopt rather than an empty string.
  const std::string status =
      x_.run("timeout 30 xclip -o -selection clipboard > " + file.string() + " 2>/dev/null && echo ok");
  if (status.find("ok") == std::string::npos) return std::nullopt;
  return read_text(file);
}

void RealWindow::close_and_expect_exit_0() {
  // Closing the window must end the program with status 0; otherwise its stderr is shown.
  x_.close_window("Pell");
  EXPECT_EQ(program_.wait(test_support::kEventually), 0) << program_errors();
}

}  // namespace window::testing
