// One TCP connection to the IPv4 loopback address, with every wait bounded.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace services {

using Deadline = std::chrono::steady_clock::time_point;

// Owns the socket; closing it is the destructor's job unless close() came first.
class LoopbackConnection {
 public:
  // One attempt to connect to 127.0.0.1:port, given up at the deadline.
  static std::optional<LoopbackConnection> connect(std::uint16_t port, Deadline deadline);

  LoopbackConnection(LoopbackConnection&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  LoopbackConnection& operator=(LoopbackConnection&&) = delete;
  LoopbackConnection(const LoopbackConnection&) = delete;
  ~LoopbackConnection() { close(); }

  // Sends some of `bytes`: how many were sent (at least one), or nothing when
  // the send failed, sent nothing or did not happen before the deadline.
  std::optional<std::size_t> send(std::string_view bytes, Deadline deadline);

  // Receives into `buffer`: how many bytes came, 0 at the end of the stream,
  // or nothing when the receive failed or nothing came before the deadline.
  std::optional<std::size_t> receive(std::span<char> buffer, Deadline deadline);

  void close();

 private:
  explicit LoopbackConnection(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

}  // namespace services
