#include "window/services/core_link.h"

#include <array>
#include <cassert>
#include <string>

#include "text/utf8.h"
#include "window/services/core_port.h"
#include "window/services/files.h"
#include "window/services/loopback_connection.h"

namespace services {
namespace {

constexpr std::size_t kReceiveBuffer = 8192;

// The first line of the reply, line feed included, or everything up to the end
// of the stream when no line feed comes. Nothing on a failure or time-out.
std::optional<std::string> receive_line(LoopbackConnection& connection, Deadline deadline) {
  std::string line;
  std::array<char, kReceiveBuffer> buffer;
  for (;;) {
    auto received = connection.receive(buffer, deadline);
    if (!received) return std::nullopt;
    assert(*received <= buffer.size());
    if (*received == 0) return line;
    const std::string_view chunk(buffer.data(), *received);
    const auto feed = chunk.find('\n');
    // Bytes after the first line feed are dropped.
    line.append(chunk.substr(0, feed == std::string_view::npos ? chunk.size() : feed + 1));
    if (line.size() > kMaxReplyLine) return std::nullopt;
    if (feed != std::string_view::npos) return line;
  }
}

std::optional<std::string> exchange(std::uint16_t port, std::string_view request) {
  auto connection = LoopbackConnection::connect(port, std::chrono::steady_clock::now() + kConnectTimeout);
  if (!connection) return std::nullopt;
  const Deadline deadline = std::chrono::steady_clock::now() + kExchangeTimeout;
  while (!request.empty()) {
    auto sent = connection->send(request, deadline);
    if (!sent) return std::nullopt;
    // At least one byte, or the loop would never end.
    assert(*sent > 0 && *sent <= request.size() && "some of the request sent");
    request.remove_prefix(*sent);
  }
  auto line = receive_line(*connection, deadline);
  if (!line || !utf8::valid(*line)) return std::nullopt;
  // Closed before the reply is parsed: the core is not kept waiting on us.
  connection->close();
  return line;
}

}  // namespace

std::string_view request_line(CoreCommand command) {
  switch (command) {
    case CoreCommand::Status:
      return "{\"cmd\":\"status\"}\n";
    case CoreCommand::Reload:
      return "{\"cmd\":\"reload\"}\n";
    case CoreCommand::CheckUpdate:
      return "{\"cmd\":\"check-update\"}\n";
  }
  return {};
}

std::optional<Response> core_request(const std::filesystem::path& port_folder, CoreCommand command) {
  try {
    auto text = read_file(port_folder / "pell.port", kMaxPortFileBytes);
    if (!text || !utf8::valid(*text)) return std::nullopt;
    auto port = parse_port(*text);
    if (!port) return std::nullopt;
    auto line = exchange(*port, request_line(command));
    if (!line) return std::nullopt;
    return parse_response(*line);
  } catch (...) {
    // Running out of memory on a huge port file or reply is no response too.
    return std::nullopt;
  }
}

}  // namespace services
