// Waiting for what comes eventually: a program's answer, a window's state, a
// server's start-up. The limit is long enough for a loaded machine with two
// cores; a wait that runs out fails with what it saw last.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace test_support {

inline constexpr std::chrono::seconds kEventually{60};

// Polls `check` every `interval` until it holds or `timeout` has passed;
// whether it held.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds timeout = kEventually,
                std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!check()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

// Reads a value every `interval` until `wanted` holds for it or `timeout` has
// passed; the last value read either way, for the failure to show.
template <typename Read, typename Wanted>
auto last_read_until(Read read, Wanted wanted, std::chrono::milliseconds interval,
                     std::chrono::milliseconds timeout = kEventually) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  auto seen = read();
  while (!wanted(seen) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(interval);
    seen = read();
  }
  return seen;
}

// The rest of a wait that ends at `until`, as poll() takes it: whole
// milliseconds, rounded up so that the wait does not end short of `until`, and
// never below zero, since a negative timeout makes poll() wait for ever. A
// caller that read the clock a moment before and found time left may find
// none by now.
inline int poll_timeout_until(std::chrono::steady_clock::time_point until,
                              std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace test_support
