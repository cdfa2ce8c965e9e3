#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>

#include "testing/temp_folder.h"
#include "window/services/files.h"
#include "window/services/settings_file.h"
#include "window/services/settings_json.h"

namespace services {
namespace {

using Clock = std::chrono::steady_clock;

// Reads one save count reported by the saving child; nothing once the child is gone.
std::optional<std::uint64_t> next_report(int fd) {
  std::uint64_t count = 0;
  std::size_t got = 0;
  while (got < sizeof count) {
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(&count) + got, sizeof count - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return count;
}

// A process killed at any moment of a save leaves settings.json holding one
// complete record: the one of the last save it finished or the one it was
// writing. The child saves the large and the small record in turn and reports
// each finished save; the parent kills at a random point of the save after the
// first report, so that every kill lands inside a save however long a save
// takes on this disk.
TEST(SettingsCrashSafety, AKilledSaveLeavesACompleteFile) {
  test_support::TempFolder folder;
  Settings small = default_settings();
  Settings large = default_settings();
  large.muted = true;
  for (int i = 0; i < 2000; ++i) large.words.push_back("word number " + std::to_string(i));
  ASSERT_TRUE(save_settings(folder.path(), small, SettingsSource::File));
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> first_record(0, 1);
  std::uniform_real_distribution<double> point_of_save(0.0, 1.0);
  int saw_small = 0;
  int saw_large = 0;
  for (int kill = 0; kill < 200; ++kill) {
    // Save n of this child writes the large record when first + n is even.
    const int first = first_record(random);
    auto record_of_save = [&](std::uint64_t n) -> const Settings& { return (first + n) % 2 ? small : large; };
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(reports[0]);
      for (std::uint64_t n = 0;; ++n) {
        (void)save_settings(folder.path(), record_of_save(n), SettingsSource::File);
        const std::uint64_t finished = n + 1;
        if (::write(reports[1], &finished, sizeof finished) != sizeof finished) ::_exit(1);
      }
    }
    ::close(reports[1]);

    // The first save's duration stands for the length of the next one.
    const auto forked = Clock::now();
    std::uint64_t finished = next_report(reports[0]).value_or(0);
    const auto reported = Clock::now();
    std::this_thread::sleep_until(
        reported + std::chrono::duration_cast<Clock::duration>((reported - forked) * point_of_save(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Every save the child finished before it died.
    while (const auto count = next_report(reports[0])) finished = *count;
    ::close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;
    ASSERT_GT(finished, 0u) << "after kill " << kill;

    const auto text = read_file(folder.path() / "settings.json", kMaxSettingsFileBytes);
    ASSERT_TRUE(text) << "after kill " << kill;
    const auto settings = settings_from_json(*text);
    ASSERT_TRUE(settings) << "after kill " << kill << ": " << settings.error();
    // The last reported save is save number finished - 1; the one after it may
    // have replaced the file just before the kill.
    ASSERT_TRUE(*settings == record_of_save(finished - 1) || *settings == record_of_save(finished))
        << "after kill " << kill << ", " << finished << " saves finished";
    EXPECT_EQ(load_settings(folder.path()), *settings);
    saw_small += *settings == small;
    saw_large += *settings == large;
  }
  // Kills left both records: each one came after a whole save had replaced the file.
  EXPECT_GT(saw_small, 0);
  EXPECT_GT(saw_large, 0);
}

}  // namespace
}  // namespace services
