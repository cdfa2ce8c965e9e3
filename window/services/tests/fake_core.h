// Runs pell-fake-core for one test: started on a script of replies, stopped by
// its pid when the fixture goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/eventually.h"

extern char** environ;

namespace services::testing {

class FakeCore {
 public:
  // Starts the fake core in `data_folder` with the given script lines and waits
  // until it has written pell.port. `program` is the pell-fake-core executable.
  FakeCore(const std::filesystem::path& program, const std::filesystem::path& data_folder,
           const std::vector<std::string>& script)
      : data_(data_folder) {
    std::filesystem::create_directories(data_);
    const auto script_path = data_ / "fake-core.script";
    {
      std::ofstream out(script_path);
      for (const auto& line : script) out << line << "\n";
    }
    std::filesystem::remove(data_ / "pell.port");
    std::filesystem::remove(data_ / "requests.log");
    std::filesystem::remove(data_ / "requests.log.arrivals");
    std::vector<std::string> args = {program.native(), data_.native(), script_path.native()};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // Ready once the port file is there; a loaded machine may take a while.
    test_support::eventually(
        [&] {
          if (pid_ <= 0 || std::filesystem::exists(data_ / "pell.port")) return true;
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
          return false;
        },
        test_support::kEventually, std::chrono::milliseconds(10));
  }
  ~FakeCore() { stop(); }
  FakeCore(const FakeCore&) = delete;
  FakeCore& operator=(const FakeCore&) = delete;

  bool running() const { return pid_ > 0 && std::filesystem::exists(data_ / "pell.port"); }

  // The request lines received so far, one per connection.
  std::vector<std::string> requests() const {
    std::ifstream in(data_ / "requests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // When each connection was accepted, in the order of requests().
  std::vector<std::chrono::steady_clock::time_point> arrivals() const {
    std::ifstream in(data_ / "requests.log.arrivals");
    std::vector<std::chrono::steady_clock::time_point> times;
    for (long long us; in >> us;) times.emplace_back(std::chrono::microseconds(us));
    return times;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path data_;
  pid_t pid_ = -1;
};

}  // namespace services::testing
