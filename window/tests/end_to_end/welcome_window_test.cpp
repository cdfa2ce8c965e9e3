// The welcome view in the real window against a fake core that is still
// loading: the page asks for the status about every 900 ms until the model and
// the shortcut are ready, then stops; "Later" records the welcome, tells the
// core and closes the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "window/services/settings_json.h"
#include "window/tests/end_to_end/real_window.h"

namespace window::testing {
namespace {

// The footer's buttons are 8 px apart, "Later" left of the accent-coloured "Done".
constexpr int kButtonGap = 8;
// The mark of a ready item on the checklist.
constexpr unsigned kReady = 0x34c759;
// The page asks for the status this long after each answer while something is loading.
constexpr auto kPeriod = 900ms;

class WelcomeWindow : public RealWindow {};

TEST_F(WelcomeWindow, PollsWhileTheCoreLoadsStopsWhenReadyAndLaterCloses) {
  constexpr int kLoadingReplies = 4;
  std::vector<std::string> script(kLoadingReplies, R"(reply {"ok":true,"phase":"idle","model":"loading"})");
  script.push_back(R"(reply {"ok":true,"model":"ready","hotkey_backend":"linux-x11"})");
  start_core(script);

  const std::string id = start_window({"--welcome"});
  ASSERT_FALSE(id.empty());
  const bool all_arrived = eventually([&] { return core().requests().size() >= kLoadingReplies + 1; });
  ASSERT_TRUE(all_arrived) << core().requests().size() << " requests; " << program_errors();
  EXPECT_THAT(core().requests(), ::testing::Each(R"({"cmd":"status"})"));
  // The gaps as the fake core accepted the connections: the page waits its period
  // after each answer, so none is shorter than that; load only makes them longer.
  const auto arrivals = core().arrivals();
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[i] - arrivals[i - 1]);
    EXPECT_GE(gap, kPeriod - 50ms) << "request " << i;
    EXPECT_LE(gap, 10s) << "request " << i;
  }
  // Model and shortcut ready: the page plans no further request when it draws that
  // answer, which is on screen once the ready marks are. A request planned all the
  // same would be due a period later; three periods on, "Later" is clicked, and the
  // page, which handles the click after any request that fell due before it, tells
  // the core of the welcome: no status request may come before that.
  const Capture drawn = capture_until(id, [](const Capture& c) { return c.find(kReady).has_value(); });
  ASSERT_TRUE(drawn.find(kReady)) << "the ready marks";
  const auto ready_shown = std::chrono::steady_clock::now();
  screenshot(id, "welcome-ready");

  const Capture shot = capture(id);
  const auto done = shot.find(kAccent, shot.height / 2);
  ASSERT_TRUE(done) << "the Done button";
  std::this_thread::sleep_until(ready_shown + 3 * kPeriod);
  click(id, done->left - kButtonGap - 20, done->centre_y());
  EXPECT_EQ(program().wait(test_support::kEventually), 0) << program_errors();

  auto saved = services::settings_from_json(test_support::read_text(data_folder() / "settings.json"));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->welcomed);
  const auto requests = core().requests();
  EXPECT_EQ(std::ranges::count(requests, R"({"cmd":"status"})"), kLoadingReplies + 1) << "polling stopped";
  ASSERT_EQ(requests.size(), std::size_t{kLoadingReplies + 2});
  EXPECT_EQ(requests.back(), R"({"cmd":"reload"})");
}

}  // namespace
}  // namespace window::testing
