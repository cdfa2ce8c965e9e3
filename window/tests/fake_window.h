// A window double that records the operations asked of it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/window.h"

namespace window::testing {

// Stands in for a shell window backend. Each of center, show, set_focus and close appends its own
// name to a list under a mutex, then fails with the matching error text when a test has set one;
// close never fails. operations() copies the list under the same lock, so threads racing on one
// window can be checked afterwards.
class FakeWindow final : public shell::WindowBackend {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  shell::Status center() override { return record("center", center_error); }
  shell::Status show() override { return record("show", show_error); }
  shell::Status set_focus() override { return record("focus", focus_error); }
  shell::Status close() override { return record("close", ""); }

  std::vector<std::string> operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
  }

  // A non-empty text makes the operation fail with it.
  std::string center_error;
  std::string show_error;
  std::string focus_error;

 private:
  shell::Status record(const char* what, const std::string& error) {
    std::lock_guard lock(mutex_);
    operations_.push_back(what);
    if (!error.empty()) return std::unexpected(error);
    return {};
  }

  std::string label_;
  mutable std::mutex mutex_;
  std::vector<std::string> operations_;
};

}  // namespace window::testing
