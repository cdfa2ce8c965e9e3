/*
 * Tests the first showing of the main window through a FakeWindow. ready_with and
 * show_fallback_with share an atomic flag: whichever claims it first acts, and the other then does
 * nothing. Ready centres, shows and focuses, answering "null" or the show error; the fallback only
 * shows and ignores its error; centring and focus errors are ignored. The race test runs both at
 * once 200 times, and the last test checks the options describing the main window.
 */
#include "window/src/main/first_show.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "window/tests/fake_window.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using testing::FakeWindow;
using ::testing::IsEmpty;

struct FirstShow : ::testing::Test {
  std::atomic<bool> shown{false};
  // The fake is kept beside the shell::Window wrapping it, so a test can set errors and read the
  // recorded operations.
  std::shared_ptr<FakeWindow> fake = std::make_shared<FakeWindow>();
  shell::Window window{fake};
};

TEST_F(FirstShow, ReadyCentresShowsAndFocusesOnce) {
  EXPECT_EQ(ready_with(shown, window), Answer("null"));
  EXPECT_EQ(ready_with(shown, window), Answer("null"));
  EXPECT_THAT(fake->operations(), ElementsAre("center", "show", "focus"));
  show_fallback_with(shown, window, std::chrono::nanoseconds(0));
  EXPECT_THAT(fake->operations(), ElementsAre("center", "show", "focus"))
      << "the fallback does nothing after ready";
}

TEST_F(FirstShow, TheFallbackOnlyShowsAndALaterReadyDoesNothing) {
  show_fallback_with(shown, window, std::chrono::milliseconds(1));
  EXPECT_THAT(fake->operations(), ElementsAre("show"));
  EXPECT_EQ(ready_with(shown, window), Answer("null"));
  EXPECT_THAT(fake->operations(), ElementsAre("show"));
}

TEST_F(FirstShow, AFailedShowIsTheAnswerAndIsNotRetried) {
  fake->show_error = "the window cannot be shown";
  // The flag is set even though show failed, so neither a second ready nor the fallback tries
  // again.
  EXPECT_EQ(ready_with(shown, window), Answer(std::unexpected("the window cannot be shown")));
  EXPECT_THAT(fake->operations(), ElementsAre("center", "show")) << "no focus after a failed show";
  EXPECT_TRUE(shown.load());
  show_fallback_with(shown, window, std::chrono::nanoseconds(0));
  EXPECT_EQ(ready_with(shown, window), Answer("null"));
  EXPECT_THAT(fake->operations(), ElementsAre("center", "show"));
}

TEST_F(FirstShow, CentringAndFocusErrorsAreIgnored) {
  fake->center_error = "no monitor";
  fake->focus_error = "refused";
  EXPECT_EQ(ready_with(shown, window), Answer("null"));
  EXPECT_THAT(fake->operations(), ElementsAre("center", "show", "focus"));
}

TEST_F(FirstShow, TheFallbackShowErrorIsIgnored) {
  fake->show_error = "gone";
  show_fallback_with(shown, window, std::chrono::nanoseconds(0));
  EXPECT_THAT(fake->operations(), ElementsAre("show"));
  EXPECT_TRUE(shown.load());
}

TEST(FirstShowRace, ExactlyOneOfReadyAndTheFallbackShows) {
  // Each round uses a fresh flag and fake so that it starts unclaimed; repeating makes both orders
  // of arrival likely.
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> shown{false};
    auto fake = std::make_shared<FakeWindow>();
    shell::Window window(fake);
    // std::ref passes the flag itself to the thread, while the window handle is copied into it.
    std::thread fallback(show_fallback_with, std::ref(shown), window, std::chrono::nanoseconds(0));
    (void)ready_with(shown, window);
    fallback.join();
    const auto ops = fake->operations();
    EXPECT_EQ(std::ranges::count(ops, "show"), 1) << "round " << round;
  }
}

TEST(MainWindow, IsDescribedForTheView) {
  const auto options = main_window_options({"settings.html?view=welcome", 460, 590});
  EXPECT_EQ(options.label, "main");
  EXPECT_EQ(options.url, "settings.html?view=welcome");
  EXPECT_EQ(options.title, "Pell");
  EXPECT_EQ(options.width, 460);
  EXPECT_EQ(options.height, 590);
  ASSERT_TRUE(options.min_size);
  EXPECT_EQ(*options.min_size, std::make_pair(320.0, 420.0));
  EXPECT_FALSE(options.visible);
  EXPECT_FALSE(options.maximizable);
  EXPECT_TRUE(options.resizable);
  EXPECT_TRUE(options.centered);
}

}  // namespace
}  // namespace window
