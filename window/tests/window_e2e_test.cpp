// The real program on a private X server with metacity: which view opens at
// which size, the first showing through `ready` or the fallback, the window's
// limits and place, on an X session and on a Wayland one, and how the process
// ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "shell/tests/wayland_session.h"
#include "shell/tests/x_session.h"

namespace window {
namespace {

using namespace std::chrono_literals;
using shell::testing::Child;
using shell::testing::WaylandSession;
using shell::testing::XSession;
using test_support::eventually;
using test_support::kEventually;
using test_support::read_text;
using test_support::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// A number after `label` in a tool's output, or -1.
int number_after(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + label.size());
}

struct Geometry {
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;
};

class WindowE2E : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.ok()) << x.error(); }

  Child start(const char* program, std::vector<std::string> args = {}, bool with_display = true,
              const std::vector<std::string>& session = {}) {
    args.insert(args.begin(), program);
    std::vector<std::string> environment = {"HOME=" + home.path().string(),
                                            "LOCALAPPDATA=" + (home.path() / "local").string(),
                                            "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                            "XDG_CACHE_HOME",
                                            "XDG_DATA_HOME",
                                            "WAYLAND_DISPLAY"};
    environment.push_back(with_display ? "DISPLAY=" + x.display() : "DISPLAY");
    environment.insert(environment.end(), session.begin(), session.end());
    return Child::start(args, environment, logs.path() / "out", logs.path() / "err");
  }

  Geometry geometry(const std::string& id) const {
    const std::string info = x.run("xwininfo -id " + id);
    return {number_after(info, "Absolute upper-left X:"), number_after(info, "Absolute upper-left Y:"),
            number_after(info, "Width:"), number_after(info, "Height:")};
  }

  // The window's outer frame, title bar included, from the frame extents that
  // the window manager sets.
  Geometry outer_frame(const std::string& id) const {
    const Geometry inner = geometry(id);
    const std::string extents = x.run("xprop -id " + id + " _NET_FRAME_EXTENTS");
    int left = 0, right = 0, top = 0, bottom = 0;
    if (std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top,
                    &bottom) != 4) {
      ADD_FAILURE() << "no frame extents: " << extents;
    }
    return {inner.x - left, inner.y - top, inner.width + left + right, inner.height + top + bottom};
  }

  // The outer frame's centre is the 1280 x 800 screen's (no panels: the work
  // area is the whole screen).
  void expect_centred(const std::string& id) const {
    const Geometry outer = outer_frame(id);
    EXPECT_NEAR(outer.x + outer.width / 2.0, 640, 2) << "outer x " << outer.x << ", width " << outer.width;
    EXPECT_NEAR(outer.y + outer.height / 2.0, 400, 2) << "outer y " << outer.y << ", height " << outer.height;
  }

  // No maximize action is offered, and a maximize request is refused.
  void expect_not_maximizable(const std::string& id) const {
    const std::string actions = x.run("xprop -id " + id + " _NET_WM_ALLOWED_ACTIONS");
    EXPECT_THAT(actions, HasSubstr("_NET_WM_ACTION_RESIZE"));
    EXPECT_THAT(actions, HasSubstr("_NET_WM_ACTION_CLOSE"));
    EXPECT_THAT(actions, Not(HasSubstr("MAXIMIZE")));
    const int width = geometry(id).width;
    x.run("wmctrl -r Pell -b add,maximized_vert,maximized_horz");
    // Then a request it honours, sent the same way. wmctrl ends only once the server
    // has taken its message, so the window manager receives the two in this order and
    // handles them in it, writing the whole state as each is decided: once the window
    // is above, the maximize request has been decided, and a granted one would show.
    x.run("wmctrl -r Pell -b add,above");
    const std::string state = wait_for_output("xprop -id " + id + " _NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    ASSERT_THAT(state, HasSubstr("_NET_WM_STATE_ABOVE")) << "the window manager handled the requests";
    EXPECT_THAT(state, Not(HasSubstr("MAXIMIZED"))) << "not maximized";
    EXPECT_EQ(geometry(id).width, width) << "not maximized";
  }

  // Waits until the window has the wanted size; the last size seen either way.
  Geometry wait_for_size(const std::string& id, int width, int height) const {
    return test_support::last_read_until(
        [&] { return geometry(id); },
        [&](const Geometry& seen) { return seen.width == width && seen.height == height; }, 50ms);
  }

  // Runs a desktop tool until its output contains `text`; the last output either way.
  std::string wait_for_output(const std::string& command, const std::string& text) const {
    return test_support::last_read_until(
        [&] { return x.run(command); },
        [&](const std::string& seen) { return seen.find(text) != std::string::npos; }, 50ms);
  }

  // Closes the window as its close button does, and expects a clean end.
  void close_and_expect_exit_0(Child& child) {
    x.close_window("Pell");
    const auto status = child.wait(kEventually);
    const std::string err = read_text(logs.path() / "err");
    EXPECT_EQ(status, 0) << err;
    EXPECT_THAT(err, Not(HasSubstr("CRITICAL"))) << "no misuse of the toolkit on the way";
  }

  XSession x{true};
  TempFolder home;
  TempFolder logs;
};

TEST_F(WindowE2E, EachViewShowsThroughReadyAtItsSizeWithinItsLimits) {
  struct Case {
    std::vector<std::string> args;
    const char* shot;
    int width;
    int height;
  };
  const Case cases[] = {
      {{}, "settings", 380, 560},
      {{"--history"}, "history", 380, 560},
      {{"--welcome"}, "welcome", 460, 590},
      {{"--history", "--welcome"}, "welcome-over-history", 460, 590},
  };
  std::filesystem::create_directories(SCREENSHOT_DIR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    // The fallback shows the window no sooner than 6 s after creating it: one
    // shown sooner after its creation was shown through ready. On a machine so
    // loaded that the page takes longer to draw, the fallback rightly comes
    // first and says nothing about ready; such a start is tried again.
    Child child;
    std::string seen;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const auto started = std::chrono::steady_clock::now();
      Child run = start(PELL_WINDOW, c.args);
      const auto shown = x.wait_shown("Pell", started, kEventually);
      ASSERT_TRUE(shown) << read_text(logs.path() / "err");
      seen += " " + std::to_string(shown->at_most.count()) + " ms";
      if (shown->at_most < 6s) {
        child = std::move(run);
        break;
      }
      close_and_expect_exit_0(run);
    }
    ASSERT_TRUE(child.running())
        << "never shown through ready, before the fallback could show it; shown within" << seen
        << " of its creation";
    const std::string id = *x.viewable_window("Pell");

    const Geometry first = geometry(id);
    EXPECT_EQ(first.width, c.width);
    EXPECT_EQ(first.height, c.height);
    expect_centred(id);
    EXPECT_THAT(x.run("xprop -id " + id + " WM_NAME"), HasSubstr("= \"Pell\""));
    char hex_id[32];
    std::snprintf(hex_id, sizeof hex_id, "0x%lx", std::stoul(id));
    // Focused, which only ready does (the fallback neither centres nor focuses).
    EXPECT_THAT(wait_for_output("xprop -root _NET_ACTIVE_WINDOW", hex_id), HasSubstr(hex_id)) << "focused";
    EXPECT_THAT(x.run("xprop -id " + id + " WM_NORMAL_HINTS"), HasSubstr("minimum size: 320 by 420"));
    x.run("import -window root " + std::string(SCREENSHOT_DIR) + "/" + c.shot + ".png");

    // Never maximized; the window shrinks to its minimum and no further.
    expect_not_maximizable(id);
    x.run("xdotool windowsize " + id + " 100 100");
    const Geometry shrunk = wait_for_size(id, 320, 420);
    EXPECT_EQ(shrunk.width, 320);
    EXPECT_EQ(shrunk.height, 420);
    EXPECT_THAT(x.run("xprop -id " + id + " _NET_WM_STATE"), Not(HasSubstr("MAXIMIZED"))) << "not maximized";
    x.run("xdotool windowsize " + id + " 900 700");
    EXPECT_EQ(wait_for_size(id, 900, 700).width, 900) << "no maximum size";

    close_and_expect_exit_0(child);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "local")) << "nothing is created on disk";
  }
}

TEST_F(WindowE2E, WithoutReadyTheWindowShowsAfterSixSeconds) {
  // From the window's creation: certainly not sooner than 6 s, and not much
  // later (the margin is for a loaded machine).
  const auto started = std::chrono::steady_clock::now();
  Child child = start(PELL_WINDOW_SILENT_PAGE);
  const auto shown = x.wait_shown("Pell", started, kEventually);
  ASSERT_TRUE(shown) << read_text(logs.path() / "err");
  EXPECT_GE(shown->at_most, 6s) << "not before the fallback's time";
  EXPECT_LT(shown->at_least, 16s) << "the fallback did show it";
  const std::string id = *x.viewable_window("Pell");
  const Geometry size = geometry(id);
  EXPECT_EQ(size.width, 380);
  EXPECT_EQ(size.height, 560);
  // The webview paints after the window is shown: until then the window is one
  // colour, the toolkit's background.
  const std::string colours = test_support::last_read_until(
      [&] { return x.run("import -window " + id + " -format %k info: 2>/dev/null"); },
      [](const std::string& seen) { return std::atoi(seen.c_str()) > 1; }, 50ms);
  EXPECT_GT(std::atoi(colours.c_str()), 1) << "the page painted";
  x.run("import -window root " + std::string(SCREENSHOT_DIR) + "/fallback.png");
  close_and_expect_exit_0(child);
}

// A Wayland compositor places its windows itself and lets them be maximized,
// so on a Wayland session the window goes to the session's X server.
TEST_F(WindowE2E, OnAWaylandSessionTheWindowOpensOnXWithItsRules) {
  WaylandSession wayland;
  ASSERT_TRUE(wayland.ok()) << wayland.error();
  Child child = start(PELL_WINDOW, {}, true, wayland.environment());
  ASSERT_TRUE(x.wait_viewable("Pell", kEventually)) << "not shown on X: " << read_text(logs.path() / "err");
  const std::string id = *x.viewable_window("Pell");
  EXPECT_EQ(geometry(id).width, 380);
  expect_centred(id);
  expect_not_maximizable(id);
  close_and_expect_exit_0(child);
}

TEST_F(WindowE2E, WithoutADisplayStartUpFailsWith101) {
  Child child = start(PELL_WINDOW, {}, /*with_display=*/false);
  EXPECT_EQ(child.wait(kEventually), 101);
  EXPECT_THAT(read_text(logs.path() / "err"), HasSubstr("pell-window runs: cannot open display"));
}

TEST_F(WindowE2E, AContextThatCannotBeBuiltEndsStartUpWith101) {
  Child child = start(PELL_WINDOW_BROKEN_CONTEXT);
  EXPECT_EQ(child.wait(kEventually), 101);
  EXPECT_EQ(read_text(logs.path() / "err"), "creating the generated application context failed\n");
  EXPECT_FALSE(x.viewable_window("Pell"));
}

}  // namespace
}  // namespace window
