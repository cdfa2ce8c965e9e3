// Requests to the running core over its local TCP link: one connection per
// request, one JSON line each way.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "window/services/core_response.h"

namespace services {

enum class CoreCommand { Status, Reload, CheckUpdate };

// The request line of a command, line feed included: {"cmd":"status"}\n etc.
std::string_view request_line(CoreCommand command);

// Every wait of an exchange is bounded, so that a core that accepts and never
// answers cannot hold the window: the welcome view polls the status every
// 900 ms, and a refused or slow core must not stall that.
inline constexpr std::chrono::milliseconds kConnectTimeout{250};
// From the connection to the last byte of the reply line.
inline constexpr std::chrono::milliseconds kExchangeTimeout{500};
// A reply line longer than this (line feed included) counts as no reply.
inline constexpr std::size_t kMaxReplyLine = std::size_t{64} * 1024;

// A port file larger than this holds no port: the port takes at most six
// characters, and the rest is room for white space around it.
inline constexpr std::size_t kMaxPortFileBytes = std::size_t{4} * 1024;

// Reads the port from <port_folder>/pell.port, sends the command and returns
// the core's reply; nothing when any step fails (no port file, one that is not
// a regular file or is too large, a bad port, no connection, a time-out, a
// reply too long, not UTF-8 or invalid). Never logs, never throws, and never
// waits on a port file that is a FIFO or a device.
std::optional<Response> core_request(const std::filesystem::path& port_folder, CoreCommand command);

}  // namespace services
