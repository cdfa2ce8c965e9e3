#include "window/src/page/settings_actions.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <random>
#include <thread>

#include "core/history_store.h"
#include "core/tests/history_fixture.h"
#include "window/services/settings_json.h"
#include "window/services/tests/fake_core.h"
#include "window/src/page/build_settings.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/tests/page_fixture.h"
#include "window/tests/fake_window.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PageFixture;
using testing::read_text;
using testing::write_text;

// Preferences unlike the defaults, so that a test sees which field an action
// changed and that the carried ones come back as they were.
services::Settings sample_settings() {
  services::Settings settings = services::default_settings();
  settings.shortcut = {"fn", 3, 7};
  settings.shortcut_mode.reset();
  settings.polish = true;
  settings.paragraphs_always = {"Notes"};
  settings.mic = "usb";
  settings.words = {"Ardwin"};
  settings.heard = {{"pel", "Pell"}};
  settings.pill = "top";
  settings.updates = false;
  settings.welcomed = true;
  return settings;
}

class SettingsActions : public PageFixture {
 protected:
  std::int64_t entries_in_history() {
    auto entries = history::recent_entries(data() / "History.sqlite", 1000);
    return entries ? static_cast<std::int64_t>(entries->size()) : -1;
  }
  void add_history_entry(std::string_view text) {
    auto core = history_test::core_connection(data() / "History.sqlite");
    history_test::insert_entry(core.get(), text);
  }
};

TEST_F(SettingsActions, EachActionChangesItsFieldSavesAndReloads) {
  struct Case {
    std::string action;
    std::function<void(services::Settings&)> change;
  };
  const Case cases[] = {
      {"mode:tap", [](auto& s) { s.shortcut_mode = "tap"; }},
      {"mode:both", [](auto& s) { s.shortcut_mode = "both"; }},
      {"mode:hold", [](auto& s) { s.shortcut_mode = "hold"; }},
      {"mic:default", [](auto& s) { s.mic.reset(); }},
      {"toggle:muted", [](auto& s) { s.muted = true; }},
      {"toggle:submits", [](auto& s) { s.submits = true; }},
      {"toggle:paragraphs", [](auto& s) { s.paragraphs = false; }},
      {"toggle:keeps_history", [](auto& s) { s.keeps_history = false; }},
      {"toggle:confirm_cancel", [](auto& s) { s.confirm_cancel = false; }},
      {"mic:", [](auto& s) { s.mic = ""; }},
      {"mic:{0.0.1.00000000}:x", [](auto& s) { s.mic = "{0.0.1.00000000}:x"; }},
      {"mic:default ", [](auto& s) { s.mic = "default "; }},
      {"pill:top", [](auto&) {}},  // already there: saved all the same
      {"pill:top-right", [](auto& s) { s.pill = "top-right"; }},
      {"pill:hidden", [](auto& s) { s.pill = "hidden"; }},
      {"shortcut:right-alt",
       [](auto& s) {
         s.shortcut = {"modifier", 61, 0};
       }},
      {"shortcut:left-alt",
       [](auto& s) {
         s.shortcut = {"modifier", 58, 0};
       }},
      {"shortcut:right-ctrl",
       [](auto& s) {
         s.shortcut = {"modifier", 62, 0};
       }},
      {"shortcut:left-ctrl",
       [](auto& s) {
         s.shortcut = {"modifier", 59, 0};
       }},
      {"shortcut:right-super",
       [](auto& s) {
         s.shortcut = {"modifier", 54, 0};
       }},
  };
  for (const Case& c : cases) {
    save(sample_settings());
    // A text the save itself would not write, so that an unchanged value still shows the save.
    write_text(settings_file(), read_text(settings_file()) + " ");
    calls.clear();
    EXPECT_EQ(act(state(), c.action, scripted()), null_answer()) << c.action;
    services::Settings expected = sample_settings();
    c.change(expected);
    EXPECT_EQ(saved_settings(), expected) << c.action;
    EXPECT_FALSE(read_text(settings_file()).ends_with(" ")) << c.action << " saves";
    EXPECT_THAT(calls, ElementsAre("reload")) << c.action;
  }
}

// The view and the actions read one table: whatever row the view offers,
// applying its action checks that row, or flips it for an on/off preference.
TEST(SettingsActionsOfTheView, ApplyingARowsActionChecksThatRow) {
  const words::Words english = words::load_words("pell", "en");
  const std::vector<services::InputDevice> devices = {{"usb-2", "USB"}};
  const auto row_of = [&](const services::Settings& settings, const std::string& action) {
    for (const SettingsLine& line : build_settings_view(settings, std::nullopt, devices, english).lines) {
      const auto* row = std::get_if<SettingsRow>(&line);
      if (row && row->action == action) return std::optional(*row);
    }
    return std::optional<SettingsRow>();
  };
  int applied = 0;
  for (const services::Settings& before : {services::default_settings(), sample_settings()}) {
    for (const SettingsLine& line : build_settings_view(before, std::nullopt, devices, english).lines) {
      const auto* row = std::get_if<SettingsRow>(&line);
      if (!row || !row->action || *row->action == "check-updates" || *row->action == "about" ||
          *row->action == "author") {
        continue;
      }
      services::Settings after = before;
      ASSERT_TRUE(apply_action(after, *row->action).has_value()) << *row->action;
      const auto changed = row_of(after, *row->action);
      ASSERT_TRUE(changed.has_value()) << *row->action;
      EXPECT_EQ(changed->checked, row->action->starts_with("toggle:") ? !row->checked : true) << *row->action;
      ++applied;
    }
  }
  EXPECT_EQ(applied, 2 * 19);
}

TEST_F(SettingsActions, TogglesInvertWhatWasLoaded) {
  // No file: the defaults are toggled and written.
  EXPECT_EQ(act(state(), "toggle:confirm_cancel", scripted()), null_answer());
  EXPECT_FALSE(saved_settings().confirm_cancel);
  EXPECT_EQ(act(state(), "toggle:confirm_cancel", scripted()), null_answer());
  EXPECT_TRUE(saved_settings().confirm_cancel);
  EXPECT_EQ(saved_settings(), services::default_settings());
}

TEST_F(SettingsActions, RefusedActionsTouchNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"toggle:polish", "unknown action: toggle:polish"},
      {"mode:", "unknown action: mode:"},
      {"mode:Both", "unknown action: mode:Both"},
      {"", "unknown action: "},
      {"about ", "unknown action: about "},
      {"Mic:default", "unknown action: Mic:default"},
      {"pill:Top", "unknown pill option: Top"},
      {"pill:", "unknown pill option: "},
      {"pill:top:x", "unknown pill option: top:x"},
      {"shortcut:Right-Alt", "unknown shortcut: Right-Alt"},
      {"shortcut:", "unknown shortcut: "},
      {"shortcut:fn", "unknown shortcut: fn"},
  };
  save(sample_settings());
  const std::string before = read_text(settings_file());
  for (const auto& [action, error] : cases) {
    EXPECT_EQ(act(state(), action, scripted()), Answer(std::unexpected(error)));
  }
  EXPECT_EQ(read_text(settings_file()), before);
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(SettingsActions, CoreAndWebActionsNeverReadOrWriteThePreferences) {
  write_text(settings_file(), "{not json");
  EXPECT_EQ(act(state(), "check-updates", scripted()), null_answer());
  EXPECT_EQ(act(state(), "about", scripted()), null_answer());
  EXPECT_EQ(act(state(), "author", scripted()), null_answer());
  EXPECT_THAT(calls, ElementsAre("check-update", "open " + std::string(kProductWebAddress),
                                 "open " + std::string(kMakerWebAddress)));
  EXPECT_EQ(read_text(settings_file()), "{not json");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data()), {}), 1) << "no other file appears";
}

TEST_F(SettingsActions, SavingOverAnUnreadableFileKeepsItsText) {
  write_text(settings_file(), "{\"muted\": tru");
  EXPECT_EQ(act(state(), "toggle:muted", scripted()), null_answer());
  services::Settings expected = services::default_settings();
  expected.muted = true;
  EXPECT_EQ(saved_settings(), expected) << "the action applies to the defaults";
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(data())) {
    if (entry.path().filename().native().starts_with("settings.json.bak-"))
      kept.push_back(read_text(entry.path()));
  }
  EXPECT_THAT(kept, ElementsAre("{\"muted\": tru"));
}

TEST_F(SettingsActions, TurningHistoryOffWipesItAndOnDoesNot) {
  add_history_entry("first");
  add_history_entry("second");
  ASSERT_EQ(entries_in_history(), 2);

  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  EXPECT_FALSE(saved_settings().keeps_history);
  EXPECT_EQ(entries_in_history(), 0);

  add_history_entry("kept");
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  EXPECT_TRUE(saved_settings().keeps_history);
  EXPECT_EQ(entries_in_history(), 1);
  EXPECT_THAT(calls, ElementsAre("reload", "reload"));
}

TEST_F(SettingsActions, WipeWithoutADatabaseCreatesNone) {
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  EXPECT_FALSE(std::filesystem::exists(data() / "History.sqlite"));
  EXPECT_THAT(calls, ElementsAre("reload"));
}

TEST_F(SettingsActions, AFailedSaveAnswersItsErrorAndStopsThere) {
  add_history_entry("kept");
  write_text(data() / "not-a-folder", "");
  mutable_state().dirs.settings_dir = data() / "not-a-folder";
  const auto expected_error = services::save_settings(state().dirs.settings_dir, services::default_settings(),
                                                      services::SettingsSource::File);
  ASSERT_FALSE(expected_error);

  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()),
            Answer(std::unexpected(expected_error.error())));
  EXPECT_EQ(entries_in_history(), 1) << "no wipe after a failed save";

  auto window = std::make_shared<testing::FakeWindow>();
  EXPECT_EQ(finish_welcome(state(), shell::Window(window), scripted()),
            Answer(std::unexpected(expected_error.error())));
  EXPECT_THAT(window->operations(), IsEmpty()) << "the window stays open";
  EXPECT_THAT(calls, IsEmpty()) << "the core is not told";
}

TEST_F(SettingsActions, FinishWelcomeRecordsItReloadsAndClosesTheWindow) {
  services::testing::FakeCore core(PELL_FAKE_CORE, data(), {R"(reply {"ok":true})"});
  ASSERT_TRUE(core.running());
  services::Settings before = sample_settings();
  before.welcomed = false;
  save(before);

  auto window = std::make_shared<testing::FakeWindow>();
  const PageCommands commands = page_command_bodies(with_core_link(), no_first_showing);
  EXPECT_EQ(invoke(commands, "finish_welcome", "{}", shell::Window(window)), null_answer());
  EXPECT_EQ(saved_settings(), sample_settings());
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"reload"})"));
  EXPECT_THAT(window->operations(), ElementsAre("close"));
}

TEST_F(SettingsActions, ActTalksToTheLiveCore) {
  services::testing::FakeCore core(PELL_FAKE_CORE, data(), {R"(reply {"ok":true})"});
  ASSERT_TRUE(core.running());
  const PageCommands commands = page_command_bodies(with_core_link(), no_first_showing);
  EXPECT_EQ(invoke(commands, "act", R"({"action":"toggle:muted"})"), null_answer());
  EXPECT_EQ(invoke(commands, "act", R"({"action":"check-updates"})"), null_answer());
  EXPECT_EQ(invoke(commands, "act", R"({"action":"pill:left"})"),
            Answer(std::unexpected("unknown pill option: left")));
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"reload"})", R"({"cmd":"check-update"})"));
  EXPECT_TRUE(saved_settings().muted);

  core.stop();
  EXPECT_EQ(invoke(commands, "act", R"({"action":"toggle:muted"})"), null_answer())
      << "a core that is gone is fine";
  EXPECT_FALSE(saved_settings().muted);
}

// The core rewrites settings.json in place (truncates it, then writes it in
// two pieces) while the user clicks. Whatever the action's load catches of
// it, the user's text survives whole: in settings.json, or in a kept backup.
TEST_F(SettingsActions, AnInPlaceRewriteDuringAnActionLosesNothing) {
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
