/*
 * Checks that building the settings and welcome views costs about one time-out, not the sum of
 * two, when both the core and the sound server hang. SilentServer listens on a Unix socket,
 * accepts every connection and never replies. The fixture saves PULSE_SERVER before each test and
 * restores it afterwards, so pointing it at that socket stays inside the test. The test first
 * times each wait on its own. It then runs each command with the real core_request and
 * list_input_devices, checking the answer against a scripted run where nothing answers and the
 * time against three quarters of the summed waits.
 */
#include "window/src/page/view_snapshot.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "window/services/core_link.h"
#include "window/services/input_devices.h"
#include "window/services/tests/fake_core.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A Unix socket that takes every connection and never says a word: a sound
// server that hangs.
class SilentServer {
 public:
  // The socket is made in the initializer; if that fails, listener_ is -1, bind fails and
  // listening_ stays false.
  explicit SilentServer(const fs::path& path) : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialized and at most size-1 bytes are copied, so sun_path is always
    // terminated; a longer path would be cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The length check comes first, so bind is never tried on a cut-short name.
    listening_ = path.native().size() < sizeof address.sun_path &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 16) == 0;
    // Polling with a 50 ms time-out lets the loop see stop_ soon after the destructor sets it,
    // instead of blocking in accept forever.
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd entry{.fd = listener_, .events = POLLIN, .revents = 0};
        if (::poll(&entry, 1, 50) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Accepted sockets are kept open, not closed, so each client stays connected and waits for
        // a reply that never comes.
        if (fd >= 0) held_.push_back(fd);
      }
    });
  }
  // The thread is joined before held_ is read, so the vector is only ever touched by one thread at
  // a time.
  ~SilentServer() {
    stop_ = true;
    thread_.join();
    for (const int fd : held_) ::close(fd);
    ::close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool listening() const { return listening_; }

 private:
  int listener_;
  bool listening_ = false;
  std::atomic<bool> stop_ = false;
  std::vector<int> held_;
  std::thread thread_;
};

class SilentPeers : public testing::PageFixture {
 protected:
  void SetUp() override {
    // Only a set variable is remembered; an unset one stays nullopt and is unset again in
    // TearDown.
    if (const char* value = std::getenv("PULSE_SERVER")) saved_server_ = value;
  }
  void TearDown() override {
    if (saved_server_) {
      ::setenv("PULSE_SERVER", saved_server_->c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }

 private:
  std::optional<std::string> saved_server_;
};

template <typename Job>
Clock::duration time_of(Job job) {
  const auto start = Clock::now();
  job();
  return Clock::now() - start;
}

std::string in_ms(Clock::duration duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms";
}

TEST_F(SilentPeers, ACoreAndASoundServerThatNeverAnswerCostTheViewsOneWaitNotTwo) {
  // The core is started with "hang", and the status request below must come back empty, so the
  // core accepts the request but does not answer it.
  services::testing::FakeCore core(PELL_FAKE_CORE, data(), {"hang"});
  ASSERT_TRUE(core.running());
  SilentServer sound(data() / "sound");
  ASSERT_TRUE(sound.listening());
  ::setenv("PULSE_SERVER", ("unix:" + (data() / "sound").native()).c_str(), 1);

  // Each wait alone runs into its whole time-out.
  const auto core_wait =
      time_of([&] { EXPECT_FALSE(services::core_request(data(), services::CoreCommand::Status)); });
  // A sound server that accepts but never answers must yield no devices once its time-out runs
  // out.
  const auto sound_wait = time_of([] { EXPECT_TRUE(services::list_input_devices().empty()); });
  const auto one_after_the_other = core_wait + sound_wait;

  // Only the two waiting services are real; everything else keeps the scripted behaviour that the
  // nobody commands use.
  PageServices live = scripted();
  live.core_request = services::core_request;
  live.list_input_devices = services::list_input_devices;
  const PageCommands live_commands = page_command_bodies(live, no_first_showing);
  // Nothing answers: the same views as with no core and no microphone.
  const PageCommands nobody = page_command_bodies(scripted(), no_first_showing);
  for (const std::string command : {"settings", "welcome"}) {
    const Answer expected = invoke(nobody, command);
    ASSERT_TRUE(expected) << command;
    // Asked one after the other, the two waits can never take less than their
    // sum; side by side they take about one. A loaded machine may slow one
    // try, hardly three in a row.
    std::vector<std::string> tries;
    bool overlapped = false;
    // Up to three tries, stopping at the first one that is fast enough.
    for (int attempt = 0; attempt < 3 && !overlapped; ++attempt) {
      Answer answer = std::unexpected(std::string("not run"));
      const auto took = time_of([&] { answer = invoke(live_commands, command); });
      EXPECT_EQ(answer, expected) << command;
      tries.push_back(in_ms(took));
      // With a 1000 ms core wait and a 1000 ms sound wait the bound is 1500 ms. A side-by-side run
      // of about 1000 ms passes, while one after the other it takes about 2000 ms and fails.
      overlapped = took < one_after_the_other * 3 / 4;
    }
    EXPECT_TRUE(overlapped) << command << ": the core alone took " << in_ms(core_wait)
                            << ", the sound server " << in_ms(sound_wait) << ", the command "
                            << ::testing::PrintToString(tries);
  }
}

}  // namespace
}  // namespace window
