// A private PulseAudio server for one test, with virtual microphones.
//
//   PulseServer server(folder, {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}}, "mic_b", {"speakers"});
//   setenv("PULSE_SERVER", server.address().c_str(), 1);
//
// Each microphone is a null source; each sink is a null sink, whose monitor
// source the server lists too. Runs as root with everything (runtime, state,
// socket, log) inside `folder`; stopped by its pid when the object goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/eventually.h"

extern char** environ;

namespace services::testing {

class PulseServer {
 public:
  struct Microphone {
    std::string name;
    std::string description;
  };

  PulseServer(const std::filesystem::path& folder, const std::vector<Microphone>& microphones,
              const std::string& default_source = "", const std::vector<std::string>& sinks = {})
      : folder_(folder) {
    std::filesystem::create_directories(folder_ / "runtime");
    std::filesystem::create_directories(folder_ / "state");
    const auto socket = folder_ / "native";
    {
      std::ofstream script(folder_ / "test.pa");
      for (const auto& mic : microphones) {
        script << "load-module module-null-source source_name=" << mic.name << " description='"
               << mic.description << "'\n";
      }
      for (const auto& sink : sinks) script << "load-module module-null-sink sink_name=" << sink << "\n";
      if (!default_source.empty()) script << "set-default-source " << default_source << "\n";
      script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket.native() << "\n";
    }
    address_ = "unix:" + socket.native();

    std::vector<std::string> env = {
        "HOME=" + folder_.native(),
        "XDG_RUNTIME_DIR=" + (folder_ / "runtime").native(),
        "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").native(),
        "PULSE_STATE_PATH=" + (folder_ / "state").native(),
        "PATH=/usr/bin:/bin",
    };
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--use-pid-file=no",
                                     "--log-level=info",
                                     "--log-target=file:" + (folder_ / "pulse.log").native(),
                                     "-F",
                                     (folder_ / "test.pa").native()};
    std::vector<char*> argv, envp;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    // Ready once start-up is complete: by then every line of the script has run.
    // A loaded machine may take a while.
    test_support::eventually(
        [&] {
          if (pid_ <= 0 || log_mentions("Daemon startup complete")) return true;
          int status = 0;
          if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
          return false;
        },
        test_support::kEventually, std::chrono::milliseconds(10));
  }
  ~PulseServer() { stop(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool running() const { return pid_ > 0 && log_mentions("Daemon startup complete"); }
  // The value for PULSE_SERVER.
  const std::string& address() const { return address_; }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  bool log_mentions(const std::string& text) const {
    std::ifstream log(folder_ / "pulse.log");
    std::string line;
    while (std::getline(log, line)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path folder_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace services::testing
