// A value that is reached only with its lock held: the lock and what it keeps
// are one object, so no code path can touch the value without taking it.
#pragma once

#include <mutex>
#include <utility>

namespace history {

template <typename T>
class Guarded {
 public:
  template <typename... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs `body` on the value while holding the lock, and gives its result.
  template <typename Body>
  decltype(auto) with(Body&& body) {
    std::lock_guard guard(lock_);
    return std::forward<Body>(body)(value_);
  }

 private:
  std::mutex lock_;
  T value_;
};

}  // namespace history
