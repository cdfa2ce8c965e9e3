// The core link over WinSock against a loopback fake core in a thread.
#include <winsock2.h>
//
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/core_link.h"

namespace services {
namespace {

// Listens on a free loopback port and answers one connection: reads the
// request line, then writes `reply` and closes, or holds the connection open
// without a word until the fixture goes when `answers` is false.
class LoopbackCore {
 public:
  LoopbackCore(std::string reply, bool answers = true) : reply_(std::move(reply)), answers_(answers) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 1);
    done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackCore() {
    SetEvent(done_);
    ::closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    CloseHandle(done_);
    WSACleanup();
  }

  std::uint16_t port() const { return port_; }
  // What came before the line feed of the request, once the exchange is over.
  std::string request() {
    SetEvent(done_);
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void serve() {
    const SOCKET connection = ::accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    char byte;
    while (::recv(connection, &byte, 1, 0) == 1 && byte != '\n') request_ += byte;
    if (answers_) {
      ::send(connection, reply_.data(), static_cast<int>(reply_.size()), 0);
    } else {
      WaitForSingleObject(done_, 30000);
    }
    ::closesocket(connection);
  }

  std::string reply_;
  bool answers_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  HANDLE done_ = nullptr;
  std::string request_;
  std::thread thread_;
};

class CoreLinkOnWindows : public ::testing::Test {
 protected:
  void write_port(const std::string& text) { test_support::write_text(folder.path() / "pell.port", text); }
  std::optional<Response> ask(CoreCommand command = CoreCommand::Status) {
    return core_request(folder.path(), command);
  }
  test_support::TempFolder folder;
};

TEST_F(CoreLinkOnWindows, SendsTheRequestLineAndParsesTheReply) {
  struct Case {
    CoreCommand command;
    std::string reply;
    const char* request;
  };
  const Response expected{.ok = true, .phase = "idle", .model = "ready"};
  for (const auto& [command, reply, request] : {
           Case{CoreCommand::Status, "{\"ok\":true,\"phase\":\"idle\",\"model\":\"ready\"}\n",
                "{\"cmd\":\"status\"}"},
           // No line feed: the core closed after the value.
           Case{CoreCommand::Reload, "{\"ok\":true,\"phase\":\"idle\",\"model\":\"ready\"}",
                "{\"cmd\":\"reload\"}"},
           // Two lines: only the first counts.
           Case{CoreCommand::CheckUpdate, "[true,\"idle\",\"ready\"]\r\n{\"ok\":false}\n",
                "{\"cmd\":\"check-update\"}"},
       }) {
    LoopbackCore core(reply);
    write_port(" " + std::to_string(core.port()) + "\r\n");
    EXPECT_EQ(ask(command), expected) << reply;
    EXPECT_EQ(core.request(), request);
  }
}

TEST_F(CoreLinkOnWindows, WhateverGoesWrongIsNoResponse) {
  {
    LoopbackCore core("");  // closes without a word
    write_port(std::to_string(core.port()));
    EXPECT_EQ(ask(), std::nullopt);
  }
  {
    LoopbackCore core("{\"ok\":true} x\n");
    write_port(std::to_string(core.port()));
    EXPECT_EQ(ask(), std::nullopt);
  }
  {
    // A line longer than the limit, however valid.
    LoopbackCore core("{\"ok\":true,\"version\":\"" + std::string(kMaxReplyLine, 'v') + "\"}\n");
    write_port(std::to_string(core.port()));
    EXPECT_EQ(ask(), std::nullopt);
  }
  {
    // Accepts and never answers: the bounded wait ends the exchange.
    LoopbackCore core("", /*answers=*/false);
    write_port(std::to_string(core.port()));
    EXPECT_EQ(ask(), std::nullopt);
    EXPECT_EQ(core.request(), "{\"cmd\":\"status\"}");
  }
  {
    // Nothing listens on a port that was just given up.
    std::uint16_t port;
    {
      LoopbackCore core("");
      port = core.port();
    }
    write_port(std::to_string(port));
    EXPECT_EQ(ask(), std::nullopt);
  }
  write_port("0");
  EXPECT_EQ(ask(), std::nullopt);
  std::filesystem::remove(folder.path() / "pell.port");
  EXPECT_EQ(ask(), std::nullopt);
}

}  // namespace
}  // namespace services
