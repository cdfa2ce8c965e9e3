// Waiting for what comes eventually: a program's answer, a window's state, a
// server's start-up. The limit is long enough for a loaded machine with two
// cores; a wait that runs out fails with what it saw last.
#pragma once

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

}  // namespace test_support
