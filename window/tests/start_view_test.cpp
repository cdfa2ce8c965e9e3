/*
 * Checks choose_start_view against argument lists. Only an argument that is exactly --welcome or
 * --history picks a view. Welcome wins over history in either order, and each view comes with its
 * own window size.
 */
#include "window/src/main/start_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window {
namespace {

struct Case {
  // Listed without the program path, which the loop adds in front.
  std::vector<std::string> args;  // after the program's path
  const char* url;
  double width;
  double height;
};

TEST(StartView, ChosenFromTheExactFlags) {
  // Wrong case, near-misses, stray spaces, values after =, single dashes, bare words and invalid
  // UTF-8 bytes all fall back to the settings view at 380 by 560.
  const Case cases[] = {
      {{}, "settings.html?view=settings", 380, 560},
      {{"--history"}, "settings.html?view=history", 380, 560},
      {{"--welcome"}, "settings.html?view=welcome", 460, 590},
      {{"--welcome", "--history"}, "settings.html?view=welcome", 460, 590},
      {{"--history", "--welcome"}, "settings.html?view=welcome", 460, 590},
      {{"--welcome", "--welcome"}, "settings.html?view=welcome", 460, 590},
      {{"x", "--history", "-v", "y"}, "settings.html?view=history", 380, 560},
      {{"--WELCOME"}, "settings.html?view=settings", 380, 560},
      {{"--History"}, "settings.html?view=settings", 380, 560},
      {{"--welcome=1"}, "settings.html?view=settings", 380, 560},
      {{"-welcome", "-history"}, "settings.html?view=settings", 380, 560},
      {{"welcome", "history"}, "settings.html?view=settings", 380, 560},
      {{"--welcome ", " --history"}, "settings.html?view=settings", 380, 560},
      {{"--welcom"}, "settings.html?view=settings", 380, 560},
      {{"--\xff\xfe", "--history\x80"}, "settings.html?view=settings", 380, 560},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"/usr/bin/pell-window"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const StartView view = choose_start_view(args);
    std::string shown;
    // Each argument is shown in brackets, so stray spaces are visible in a failure message.
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(view.url, c.url) << shown;
    EXPECT_EQ(view.width, c.width) << shown;
    EXPECT_EQ(view.height, c.height) << shown;
  }
}

TEST(StartView, EveryArgumentCountsThePathToo) {
  // The scan covers every argument, the first included, exactly as given.
  EXPECT_EQ(choose_start_view(std::vector<std::string>{"--history"}).url, "settings.html?view=history");
  // A path that merely contains --welcome does not match, since each argument is compared whole.
  EXPECT_EQ(choose_start_view(std::vector<std::string>{"/opt/--welcome"}).url, "settings.html?view=settings");
}

}  // namespace
}  // namespace window
