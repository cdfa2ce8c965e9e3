#include <winsock2.h>
//
#include <windows.h>

#include <algorithm>

#include "window/services/loopback_connection.h"

namespace services {
namespace {

// Windows Sockets are started once per process and stay started; the guard of
// the static makes two first calls at once safe.
bool sockets_started() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

enum class Readiness { Read, Write };

// Waits until the socket is ready or the deadline has passed. A connection
// that fails is reported among the exceptions, so they count as ready: the
// call that follows tells what happened.
bool wait_for(SOCKET socket, Readiness readiness, Deadline deadline) {
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval wait{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
    const int count = ::select(0, readiness == Readiness::Read ? &ready : nullptr,
                               readiness == Readiness::Write ? &ready : nullptr, &failed, &wait);
    if (count > 0) return true;
    if (count == SOCKET_ERROR && WSAGetLastError() != WSAEINTR) return false;
  }
}

SOCKET socket_of(std::intptr_t handle) {
  return static_cast<SOCKET>(handle);
}

}  // namespace

std::optional<LoopbackConnection> LoopbackConnection::connect(std::uint16_t port, Deadline deadline) {
  if (!sockets_started()) return std::nullopt;
  // Not inherited by programs this process starts (the web page's opener).
  const SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return std::nullopt;
  LoopbackConnection connection(static_cast<std::intptr_t>(socket));
  // Non-blocking, so that every wait is a select with a bound.
  u_long non_blocking = 1;
  if (::ioctlsocket(socket, FIONBIO, &non_blocking) != 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return connection;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return std::nullopt;
  if (!wait_for(socket, Readiness::Write, deadline)) return std::nullopt;
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
      error != 0) {
    return std::nullopt;
  }
  return connection;
}

std::optional<std::size_t> LoopbackConnection::send(std::string_view bytes, Deadline deadline) {
  const SOCKET socket = socket_of(handle_);
  const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
  for (;;) {
    if (!wait_for(socket, Readiness::Write, deadline)) return std::nullopt;
    const int sent = ::send(socket, bytes.data(), length, 0);
    if (sent > 0) return static_cast<std::size_t>(sent);
    if (sent == 0) return std::nullopt;
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK && error != WSAEINTR) return std::nullopt;
  }
}

std::optional<std::size_t> LoopbackConnection::receive(std::span<char> buffer, Deadline deadline) {
  const SOCKET socket = socket_of(handle_);
  const int length = static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 30));
  for (;;) {
    if (!wait_for(socket, Readiness::Read, deadline)) return std::nullopt;
    const int received = ::recv(socket, buffer.data(), length, 0);
    if (received >= 0) return static_cast<std::size_t>(received);
    const int error = WSAGetLastError();
    // A receive on a shut-down socket ends the stream like a zero read.
    if (error == WSAESHUTDOWN) return 0;
    if (error != WSAEWOULDBLOCK && error != WSAEINTR) return std::nullopt;
  }
}

void LoopbackConnection::close() {
  if (handle_ != -1) ::closesocket(socket_of(handle_));
  handle_ = -1;
}

}  // namespace services
