// A tiny single-threaded HTTP/1.1 server on 127.0.0.1 for test tools: one
// answer per connection (Connection: close), requests read with a bounded
// header and body size, several connections watched at once so that a browser's
// idle extra connection cannot hold up the others.
#pragma once

#include <csignal>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace window::testing {

struct HttpRequest {
  std::string method;
  std::string path;  // the target without its query
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest& request)>;

class HttpServer {
 public:
  // Listens on 127.0.0.1 at `port`, or at a free port when it is 0.
  static std::expected<HttpServer, std::string> listen(std::uint16_t port);

  HttpServer(HttpServer&& other) noexcept
      : listener_(std::exchange(other.listener_, -1)), port_(other.port_) {}
  HttpServer& operator=(HttpServer&&) = delete;
  HttpServer(const HttpServer&) = delete;
  ~HttpServer();

  std::uint16_t port() const { return port_; }

  // Answers requests with `handler`, one at a time, until `stop` is set (a
  // signal handler sets it; the wait is interrupted by the signal).
  void serve(const HttpHandler& handler, const volatile std::sig_atomic_t& stop);

 private:
  HttpServer(int listener, std::uint16_t port) : listener_(listener), port_(port) {}
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace window::testing
