// An action while the core rewrites settings.json in place, through POSIX
// calls.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <random>
#include <thread>

#include "window/services/settings_json.h"
#include "window/src/page/settings_actions.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

using testing::read_text;
using testing::sample_settings;
using testing::write_text;

class SettingsActionsUnderARewrite : public testing::PageFixture {};

// The core rewrites settings.json in place (truncates it, then writes it in
// two pieces) while the user clicks. Whatever the action's load catches of
// it, the user's text survives whole: in settings.json, or in a kept backup.
TEST_F(SettingsActionsUnderARewrite, AnInPlaceRewriteDuringAnActionLosesNothing) {
  const std::string text = services::settings_to_json(sample_settings()) + "\n";
  services::Settings clicked = sample_settings();
  clicked.submits = !clicked.submits;
  const auto backups = [this] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(data())) {
      if (entry.path().filename().native().starts_with("settings.json.bak-")) found.push_back(entry.path());
    }
    return found;
  };

  std::mt19937 random(2026);
  std::uniform_int_distribution<int> pause_us(0, 400);
  int rounds_with_a_backup = 0;
  for (int round = 0; round < 300; ++round) {
    for (const auto& backup : backups()) std::filesystem::remove(backup);
    write_text(settings_file(), text);
    const auto pauses = std::array{pause_us(random), pause_us(random), pause_us(random)};
    std::thread writer([&] {
      const int fd = ::open(settings_file().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      std::this_thread::sleep_for(std::chrono::microseconds(pauses[0]));
      const std::size_t half = text.size() / 2;
      EXPECT_EQ(::write(fd, text.data(), half), static_cast<ssize_t>(half));
      std::this_thread::sleep_for(std::chrono::microseconds(pauses[1]));
      EXPECT_EQ(::write(fd, text.data() + half, text.size() - half),
                static_cast<ssize_t>(text.size() - half));
      ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::microseconds(pauses[2]));
    const Answer answer = act(state(), "toggle:submits", scripted());
    writer.join();
    ASSERT_EQ(answer, null_answer()) << "round " << round;

    const std::string now = read_text(settings_file());
    bool survived = now == text || services::settings_from_json(now) == clicked;
    for (const auto& backup : backups()) survived = survived || read_text(backup) == text;
    ASSERT_TRUE(survived) << "round " << round << ": the user's text is gone; settings.json holds " << now;
    rounds_with_a_backup += !backups().empty();
  }
  // The writer was caught half-way often enough for the rounds to mean something.
  EXPECT_GT(rounds_with_a_backup, 0);
}

}  // namespace
}  // namespace window
