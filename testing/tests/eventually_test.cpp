#include "testing/eventually.h"

#include <gtest/gtest.h>

namespace test_support {
namespace {

using namespace std::chrono_literals;

// A wait that found time left when it last looked at the clock may find the
// deadline gone by the time it asks poll() to wait: it must then not wait at
// all, rather than for ever.
TEST(PollTimeoutUntil, IsWhatIsLeftRoundedUpAndNeverBelowZero) {
  const std::pair<std::chrono::nanoseconds, int> cases[] = {
      {-60s, 0}, {-5ms, 0},   {-2ms, 0},
      {-1ns, 0}, {0ns, 0},    {1ns, 1},
      {1ms, 1},  {1500us, 2}, {kEventually, 60'000},
  };
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [left, timeout] : cases) {
    EXPECT_EQ(poll_timeout_until(now + left, now), timeout) << left.count() << " ns left";
  }
}

}  // namespace
}  // namespace test_support
