#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "window/services/files.h"
#include "window/services/settings_file.h"
#include "window/services/settings_json.h"
#include "window/services/tests/temp_folder.h"

namespace services {
namespace {

// A process killed at any moment of a save leaves settings.json holding one
// complete record, the old or the new one.
TEST(SettingsCrashSafety, AKilledSaveLeavesACompleteFile) {
  testing::TempFolder folder;
  Settings small = default_settings();
  Settings large = default_settings();
  large.muted = true;
  for (int i = 0; i < 2000; ++i) large.words.push_back("word number " + std::to_string(i));
  // The kills spread over a few saves, however long a save takes on this
  // machine at this moment (a flush to the disk can take many milliseconds).
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(save_settings(folder.path(), large, SettingsSource::File));
  ASSERT_TRUE(save_settings(folder.path(), small, SettingsSource::File));
  const auto two_saves =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay_us(0, std::max<long>(4000, two_saves));
  int saw_large = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned long n = 0;; ++n)
        (void)save_settings(folder.path(), n % 2 ? small : large, SettingsSource::File);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const auto text = read_file(folder.path() / "settings.json", kMaxSettingsFileBytes);
    ASSERT_TRUE(text) << "after kill " << kill;
    const auto settings = settings_from_json(*text);
    ASSERT_TRUE(settings) << "after kill " << kill << ": " << settings.error();
    ASSERT_TRUE(*settings == small || *settings == large) << "after kill " << kill;
    EXPECT_EQ(load_settings(folder.path()), *settings);
    saw_large += *settings == large;
  }
  // The kills did land at different moments of the loop.
  EXPECT_GT(saw_large, 0);
}

}  // namespace
}  // namespace services
