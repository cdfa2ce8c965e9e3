// A handle on one shell window, usable from any thread.
//
// On the loop thread, centre, show and set_focus take effect before they
// return; from another thread they are posted to the loop and the result is
// success once posted. close is always posted, so a window closed by a command
// closes after the command has answered. Operations on a window that has been
// destroyed fail.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace shell {

using Status = std::expected<void, std::string>;

// What a window handle drives. The platform's shell implements it; tests put a
// double in its place.
class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual const std::string& label() const = 0;
  // Centres the window on the monitor that holds it, keeping its size.
  virtual Status center() = 0;
  virtual Status show() = 0;
  // Brings the window to the front with the keyboard focus.
  virtual Status set_focus() = 0;
  virtual Status close() = 0;
};

class Window {
 public:
  Window() = default;
  explicit Window(std::shared_ptr<WindowBackend> backend) : backend_(std::move(backend)) {}

  explicit operator bool() const { return backend_ != nullptr; }
  std::string label() const { return backend_ ? backend_->label() : std::string(); }
  Status center() const { return backend_ ? backend_->center() : missing(); }
  Status show() const { return backend_ ? backend_->show() : missing(); }
  Status set_focus() const { return backend_ ? backend_->set_focus() : missing(); }
  Status close() const { return backend_ ? backend_->close() : missing(); }

 private:
  static Status missing() { return std::unexpected(std::string("no window")); }
  std::shared_ptr<WindowBackend> backend_;
};

}  // namespace shell
