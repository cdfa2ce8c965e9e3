/*
 * Serves HTTP over loopback from one thread. listen binds and reports the port actually bound, and
 * serve loops on poll over the listener and every open connection. Each connection collects bytes
 * until parse finds the blank line and the declared body, then gets exactly one response, from the
 * handler or an error from parse, and is closed. A connection quiet past the idle limit is
 * dropped, and every connection still open is closed when the stop flag ends the loop.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

#include "window/tests/harness/http_server.h"

namespace window::testing {
namespace {

// These bound what one connection may buffer: a head with no end past 64 KiB gets 413, as does a
// declared body above 4 MiB.
constexpr std::size_t kMaxHeader = std::size_t{64} * 1024;
constexpr std::size_t kMaxBody = std::size_t{4} * 1024 * 1024;
// A connection that sends nothing for this long is closed without an answer, so a stalled client
// does not stay watched.
constexpr auto kIdleLimit = std::chrono::seconds(30);

struct Connection {
  int fd = -1;
  std::string received;
  std::chrono::steady_clock::time_point last_activity;
};

const char* reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    default:
      return "Status";
  }
}

// Loops because send may write only part of the bytes. An interrupted call is retried; any other
// error, or zero, gives up silently. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void send_response(int fd, const HttpResponse& response) {
  std::string head =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reason_of(response.status) + "\r\n";
  head += "Content-Type: " + response.content_type + "\r\n";
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers)
    head.append(name).append(": ").append(value).append("\r\n");
  head += "\r\n";
  send_all(fd, head);
  send_all(fd, response.body);
}

HttpResponse plain(int status, std::string body) {
  return HttpResponse{.status = status, .content_type = "text/plain", .headers = {}, .body = std::move(body)};
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The request once all of it has arrived; an error response when it is
// malformed or too large; nothing while more is to come.
std::optional<std::expected<HttpRequest, HttpResponse>> parse(const std::string& received) {
  // Without the blank line the head is still arriving; the size check on the whole buffer caps how
  // much is kept waiting.
  const std::size_t head_end = received.find("\r\n\r\n");
  if (head_end == std::string::npos) {
    if (received.size() > kMaxHeader) return std::unexpected(plain(413, "header too large"));
    return std::nullopt;
  }
  const std::string_view head(received.data(), head_end);
  const std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t first_space = request_line.find(' ');
  const std::size_t second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos ||
      !request_line.substr(second_space + 1).starts_with("HTTP/1.")) {
    return std::unexpected(plain(400, "bad request line"));
  }
  HttpRequest request;
  request.method = std::string(request_line.substr(0, first_space));
  const std::string_view target = request_line.substr(first_space + 1, second_space - first_space - 1);
  // The path drops both the query and the fragment: for "GET /a/b?x=1 HTTP/1.1" it is "/a/b".
  request.path = std::string(target.substr(0, target.find_first_of("?#")));

  std::size_t length = 0;
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::unexpected(plain(400, "bad header"));
    const std::string name = lower(trimmed(line.substr(0, colon)));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (name == "transfer-encoding") return std::unexpected(plain(400, "chunked bodies are not taken"));
    if (name == "content-length") {
      // Allowing at most nine digits keeps stoul within range before the 4 MiB check; an empty or
      // signed value is rejected.
      if (value.empty() || value.size() > 9 ||
          !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::unexpected(plain(400, "bad content-length"));
      }
      length = std::stoul(std::string(value));
      if (length > kMaxBody) return std::unexpected(plain(413, "body too large"));
    }
  }
  const std::size_t body_start = head_end + 4;
  // For example, a head ending at offset 100 with Content-Length 5 needs 109 bytes; with fewer,
  // parse waits, and any bytes beyond are ignored.
  if (received.size() < body_start + length) return std::nullopt;
  request.body = received.substr(body_start, length);
  return request;
}

// Reads what `events` says has come on `c` and answers a whole request. True when `c`
// is done with: answered, closed by the client, failed, or idle too long.
bool serve_connection(Connection& c, short events, std::chrono::steady_clock::time_point now,
                      const HttpHandler& handler) {
  // With no readable event, the connection is done only once its last activity is older than the
  // idle limit.
  if (!(events & (POLLIN | POLLHUP | POLLERR))) return now - c.last_activity > kIdleLimit;
  char buffer[16 * 1024];
  const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
  // Zero means the client closed; a negative result ends the connection unless the call was
  // interrupted.
  if (n <= 0) return n == 0 || errno != EINTR;
  c.received.append(buffer, static_cast<std::size_t>(n));
  c.last_activity = now;
  auto parsed = parse(c.received);
  if (!parsed) return false;
  // Whether the handler ran or parse rejected the request, one response is sent and the connection
  // is finished.
  send_response(c.fd, *parsed ? handler(**parsed) : parsed->error());
  return true;
}

}  // namespace

std::expected<HttpServer, std::string> HttpServer::listen(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const std::string error = std::strerror(errno);
    ::close(fd);
    return std::unexpected("listen on 127.0.0.1: " + error);
  }
  return HttpServer(fd, ntohs(address.sin_port));
}

HttpServer::~HttpServer() {
  if (listener_ >= 0) ::close(listener_);
}

void HttpServer::serve(const HttpHandler& handler, const volatile std::sig_atomic_t& stop) {
  std::vector<Connection> connections;
  while (!stop) {
    std::vector<pollfd> watched{{.fd = listener_, .events = POLLIN, .revents = 0}};
    for (const Connection& c : connections) watched.push_back({.fd = c.fd, .events = POLLIN, .revents = 0});
    // The one-second timeout bounds how long a stop that does not interrupt poll goes unseen, and
    // lets idle connections time out.
    if (::poll(watched.data(), watched.size(), 1000) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Connections first: `watched` lines up with them before new ones are added.
    for (std::size_t i = 0; i < connections.size(); ++i) {
      Connection& c = connections[i];
      if (serve_connection(c, watched[i + 1].revents, now, handler)) {
        ::close(c.fd);
        c.fd = -1;
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    if (watched[0].revents & POLLIN) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // At most one connection is accepted per turn; others still waiting keep the listener
      // readable for the next poll.
      if (fd >= 0) connections.push_back({.fd = fd, .received = {}, .last_activity = now});
    }
  }
  for (const Connection& c : connections) ::close(c.fd);
}

}  // namespace window::testing
