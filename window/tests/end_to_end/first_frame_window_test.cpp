// The first frame a user sees is the drawn page: the window is caught the
// moment it can be seen, and that picture already holds the page, not the
// toolkit's plain background. On a compositing desktop the window is held
// unseen until its page has drawn; on a bare X server it is mapped when the
// page is ready, and its first paint already holds the page.
#include <gtest/gtest.h>

#include "window/tests/end_to_end/real_window.h"

namespace window::testing {
namespace {

class FirstFrame : public RealWindow {
 protected:
  using RealWindow::RealWindow;

  void expect_each_view_first_seen_drawn() {
    struct Case {
      std::vector<std::string> args;
      const char* shot;
      bool accent_on_top;  // the tab bar's selected tab; else the footer's button
    };
    const Case cases[] = {
        {{}, "first-frame-settings", true},
        {{"--welcome"}, "first-frame-welcome", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.shot);
      launch(c.args);
      const Capture first = capture_when_seen();
      ASSERT_GT(first.height, 100) << "no window shown: " << program_errors();
      const std::string id = x_.viewable_window("Pell").value_or("");
      screenshot(id, c.shot + shot_suffix_);

      EXPECT_FALSE(first.only(kBackground, 0, first.height)) << "one colour: nothing drawn yet";
      const auto accent =
          c.accent_on_top ? first.find(kAccent, 0, 60) : first.find(kAccent, first.height / 2, first.height);
      EXPECT_TRUE(accent) << (c.accent_on_top ? "no tab bar" : "no footer button");
      // Rows of text from the top of the page to its lower half.
      EXPECT_TRUE(first.find(kText, 60, first.height / 2)) << "no text in the upper half";
      EXPECT_TRUE(first.find(kText, first.height / 2, first.height)) << "no text in the lower half";
      close_and_expect_exit_0();
    }
  }

  std::string shot_suffix_;
};

class FirstFrameWithoutWindowManager : public FirstFrame {
 protected:
  FirstFrameWithoutWindowManager() : FirstFrame(false) { shot_suffix_ = "-bare-x"; }
};

TEST_F(FirstFrame, TheWindowIsFirstSeenWithThePageDrawn) {
  expect_each_view_first_seen_drawn();
}

TEST_F(FirstFrameWithoutWindowManager, TheWindowIsFirstSeenWithThePageDrawn) {
  expect_each_view_first_seen_drawn();
}

}  // namespace
}  // namespace window::testing
