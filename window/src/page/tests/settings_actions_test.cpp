/*
 * Drives the settings actions against a private data folder and checks what each one leaves on
 * disk and which services it calls. An action goes through act, which loads settings.json, applies
 * the named change, saves the whole preferences back and asks the core to reload. A refused name,
 * or a save that would be too large, writes nothing and calls nothing. Turning history keeping off
 * also wipes the history database after the save and the reload. A wipe that cannot run is
 * answered as an error while the save stands. Actions that only talk to the core or open a web
 * page never touch the preferences file.
 */
#include "window/src/page/settings_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/history_store.h"
#include "core/tests/history_fixture.h"
#include "window/services/settings_json.h"
#include "window/src/page/build_settings.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/tests/page_fixture.h"
#include "window/tests/fake_window.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PageFixture;
using testing::read_text;
using testing::sample_settings;
using testing::write_text;

// Adds helpers over the History.sqlite database in the data folder, which the keeps_history
// actions wipe.
class SettingsActions : public PageFixture {
 protected:
  // Counts at most 1000 entries. A result of -1 means the database could not be read, which keeps
  // that case apart from an emptied one.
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
  // Each case names an action and the one change it must make to sample_settings. Because the
  // sample differs from the defaults in many fields, an action that also reset another field would
  // fail the equality below.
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
         // The shortcut actions write a fixed kind, code and third value, replacing the sample's
         // fn shortcut whole, third value included.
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
    // Every case starts from the same saved file, so the cases do not build on each other.
    save(sample_settings());
    // A text the save itself would not write, so that an unchanged value still shows the save.
    write_text(settings_file(), read_text(settings_file()) + " ");
    calls.clear();
    // act answers null on success. The expected preferences are sample_settings with only this
    // case's change.
    EXPECT_EQ(act(state(), c.action, scripted()), null_answer()) << c.action;
    services::Settings expected = sample_settings();
    c.change(expected);
    EXPECT_EQ(saved_settings(), expected) << c.action;
    // The space appended above is gone only if the action rewrote the file, which an action that
    // changes nothing, like pill:top, must still do.
    EXPECT_FALSE(read_text(settings_file()).ends_with(" ")) << c.action << " saves";
    // Exactly one reload per action, with no device listing, clipboard use or page opened.
    EXPECT_THAT(calls, ElementsAre("reload")) << c.action;
  }
}

// The view and the actions read one table: whatever row the view offers,
// applying its action checks that row, or flips it for an on/off preference.
TEST(SettingsActionsOfTheView, ApplyingARowsActionChecksThatRow) {
  const words::Words english = words::load_words("pell", "en");
  const std::vector<services::InputDevice> devices = {{"usb-2", "USB"}};
  // Finds the row offering an action in a view of the given preferences, or nothing if that view
  // no longer offers it.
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
      // Rows without an action are the status line and the headers. The three skipped actions ask
      // the core or open pages, so apply_action has no preference to change for them.
      if (!row || !row->action || *row->action == "check-updates" || *row->action == "about" ||
          *row->action == "author") {
        continue;
      }
      services::Settings after = before;
      ASSERT_TRUE(apply_action(after, *row->action).has_value()) << *row->action;
      const auto changed = row_of(after, *row->action);
      ASSERT_TRUE(changed.has_value()) << *row->action;
      // A toggle row's check flips. Any other row becomes checked, even one that already was, such
      // as pill:bottom in the defaults.
      EXPECT_EQ(changed->checked, row->action->starts_with("toggle:") ? !row->checked : true) << *row->action;
      ++applied;
    }
  }
  // Each view offers 19 such rows: 5 shortcuts, 3 modes, 5 toggles, 4 pill places, the system
  // default and the one device. The count is taken twice, once for each starting set of
  // preferences.
  EXPECT_EQ(applied, 2 * 19);
}

TEST_F(SettingsActions, TogglesInvertWhatWasLoaded) {
  // No file: the defaults are toggled and written.
  EXPECT_EQ(act(state(), "toggle:confirm_cancel", scripted()), null_answer());
  EXPECT_FALSE(saved_settings().confirm_cancel);
  EXPECT_EQ(act(state(), "toggle:confirm_cancel", scripted()), null_answer());
  EXPECT_TRUE(saved_settings().confirm_cancel);
  // Two toggles of one field, starting from no file, give back the defaults exactly, so nothing
  // else was written along with them.
  EXPECT_EQ(saved_settings(), services::default_settings());
}

TEST_F(SettingsActions, RefusedActionsTouchNothing) {
  // Names match exactly and case-sensitively. Once a pill: or shortcut: prefix matches, the rest
  // is judged by its own table and refused with its own message; fn is refused too, although the
  // sample holds an fn shortcut.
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
  // No refusal wrote the file or told the core anything.
  EXPECT_EQ(read_text(settings_file()), before);
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(SettingsActions, CoreAndWebActionsNeverReadOrWriteThePreferences) {
  // Any load of this unparseable text would fall back to the defaults and keep a backup. So its
  // untouched text, and the lone file in the folder, show that no load or save ran.
  write_text(settings_file(), "{not json");
  EXPECT_EQ(act(state(), "check-updates", scripted()), null_answer());
  EXPECT_EQ(act(state(), "about", scripted()), null_answer());
  EXPECT_EQ(act(state(), "author", scripted()), null_answer());
  // check-updates asks the core, and about and author open the two fixed addresses, in the order
  // clicked.
  EXPECT_THAT(calls, ElementsAre("check-update", "open " + std::string(kProductWebAddress),
                                 "open " + std::string(kMakerWebAddress)));
  EXPECT_EQ(read_text(settings_file()), "{not json");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data()), {}), 1) << "no other file appears";
}

TEST_F(SettingsActions, SavingOverAnUnreadableFileKeepsItsText) {
  // A file cut short: the action applies to the defaults rather than failing.
  write_text(settings_file(), "{\"muted\": tru");
  EXPECT_EQ(act(state(), "toggle:muted", scripted()), null_answer());
  services::Settings expected = services::default_settings();
  expected.muted = true;
  EXPECT_EQ(saved_settings(), expected) << "the action applies to the defaults";
  std::vector<std::string> kept;
  // The unreadable text is kept once, in a file whose name starts with settings.json.bak-, so the
  // save does not destroy it.
  for (const auto& entry : std::filesystem::directory_iterator(data())) {
    if (entry.path().filename().string().starts_with("settings.json.bak-"))
      kept.push_back(read_text(entry.path()));
  }
  EXPECT_THAT(kept, ElementsAre("{\"muted\": tru"));
}

// Lists the names of all entries in a folder in directory order. The callers expect a single name,
// so that order does not matter.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Written compactly, as another writer may, the words take a third of the
// room that the window's own indented text gives them.
TEST_F(SettingsActions, ALargeDictionaryOutlivesTheWindowsOwnSaves) {
  std::string text = "{\"words\":[";
  // 80,000 nine-digit entries take 12 bytes each with quotes and comma, about 960,000 bytes in
  // all, under the 1,048,576 asserted below.
  for (int i = 0; i < 80'000; ++i) text += (i ? ",\"" : "\"") + std::to_string(100'000'000 + i) + "\"";
  text += "]}";
  ASSERT_LT(text.size(), std::size_t{1} << 20);
  write_text(settings_file(), text);

  // The second click loads the file that the first click saved in the window's own layout. Both
  // the other writer's text and the window's own must therefore read back whole.
  for (int click = 1; click <= 2; ++click) {
    EXPECT_EQ(act(state(), "toggle:muted", scripted()), null_answer()) << "click " << click;
    const services::Settings saved = saved_settings();
    EXPECT_EQ(saved.muted, click == 1) << "click " << click;
    ASSERT_EQ(saved.words.size(), 80'000u) << "click " << click;
    EXPECT_EQ(saved.words.back(), "100079999");
  }
  // Had any load refused either text, it would have kept a .bak- copy beside settings.json.
  EXPECT_THAT(files_in(data()), ElementsAre("settings.json")) << "no backup: every load read the file";
}

// Another writer's compact text may hold more than the window's indented one
// can: the click is refused, not saved as a file that the next load refuses.
TEST_F(SettingsActions, ASaveThatWouldNotReadBackIsRefusedAndChangesNothing) {
  // Each added pair of empty strings takes 8 bytes in compact form. The loop stops once the text
  // reaches a fifth of the file limit.
  std::string text = "{\"heard\":[[\"\",\"\"]";
  while (text.size() < services::kMaxSettingsFileBytes / 5) text += ",[\"\",\"\"]";
  text += "]}";
  write_text(settings_file(), text);
  services::Settings clicked = saved_settings();
  ASSERT_FALSE(clicked.heard.empty()) << "the file reads";
  clicked.muted = true;
  // The indented form of the same preferences, counted as the JSON text plus one byte, goes past
  // the limit. Asserting this first makes sure the refusal below is the one under test.
  const std::size_t size = services::settings_to_json(clicked).size() + 1;
  ASSERT_GT(size, services::kMaxSettingsFileBytes);

  // The refusal gives the size the save would have written, and the limit.
  EXPECT_EQ(act(state(), "toggle:muted", scripted()),
            Answer(std::unexpected("the preferences take " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(services::kMaxSettingsFileBytes) +
                                   " that settings.json may hold")));
  EXPECT_EQ(read_text(settings_file()), text);
  // The size is checked before anything touches the disk, so neither a temporary file nor a backup
  // appears.
  EXPECT_THAT(files_in(data()), ElementsAre("settings.json")) << "no temporary file, no backup";
  EXPECT_THAT(calls, IsEmpty()) << "the core is not told";
}

TEST_F(SettingsActions, TurningHistoryOffWipesItAndOnDoesNot) {
  add_history_entry("first");
  add_history_entry("second");
  ASSERT_EQ(entries_in_history(), 2);

  // Turning keeping off saves the setting and empties the database.
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  EXPECT_FALSE(saved_settings().keeps_history);
  EXPECT_EQ(entries_in_history(), 0);

  // An entry added after the wipe survives turning keeping back on, since only the off direction
  // wipes.
  add_history_entry("kept");
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  EXPECT_TRUE(saved_settings().keeps_history);
  EXPECT_EQ(entries_in_history(), 1);
  // Each click told the core to reload, whether it wiped or not.
  EXPECT_THAT(calls, ElementsAre("reload", "reload"));
}

TEST_F(SettingsActions, WipeWithoutADatabaseCreatesNone) {
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), null_answer());
  // With no History.sqlite, the wipe must not create one, nor leave a journal file beside it.
  EXPECT_FALSE(std::filesystem::exists(data() / "History.sqlite"));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(files, ElementsAre("settings.json")) << "no database, nor its log";
  EXPECT_THAT(calls, ElementsAre("reload"));
}

// The core may hold the database beyond the busy time. Keeping is then off
// and the core told so, but the dictations are all still there: the user
// must not be told that they are gone.
TEST_F(SettingsActions, AWipeThatCannotRunIsAnsweredAfterTheSaveAndTheReload) {
  auto core = history_test::core_connection(data() / "History.sqlite");
  history_test::insert_entry(core.get(), "first");
  history_test::insert_entry(core.get(), "second");
  // The core-style connection takes an exclusive lock and holds it through the whole action,
  // longer than the wipe waits.
  history_test::exec(core.get(), "BEGIN EXCLUSIVE");

  // The wipe's failure is the answer, yet the save has already happened and the core has been
  // told.
  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), Answer(std::unexpected("database is locked")));
  EXPECT_FALSE(saved_settings().keeps_history);
  EXPECT_THAT(calls, ElementsAre("reload"));

  // Once the lock is released, both entries are still there: the failed wipe removed nothing.
  history_test::exec(core.get(), "COMMIT");
  EXPECT_EQ(entries_in_history(), 2);
}

// A read that began before the wipe (the core's, say) keeps the erased
// dictations' pages in the files until it ends: while it outlasts the busy
// time they are not erased, and the answer says so.
TEST_F(SettingsActions, AWipeBesideAReaderThatHoldsOnIsAnswered) {
  const auto database = data() / "History.sqlite";
  add_history_entry("first secret");
  add_history_entry("second secret");
  auto reader = history_test::plain_connection(database);
  // An open read transaction on a second connection keeps its snapshot of the pages alive.
  history_test::exec(reader.get(), "BEGIN; SELECT count(*) FROM dictations");

  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()), Answer(std::unexpected("database is locked")));
  EXPECT_FALSE(saved_settings().keeps_history);
  EXPECT_THAT(calls, ElementsAre("reload"));
  // The erased text is still in the database or its -wal file, which is why the lock error must
  // reach the user.
  EXPECT_NE((read_text(database) + read_text(database.string() + "-wal")).find("secret"), std::string::npos);
  history_test::exec(reader.get(), "COMMIT");
}

TEST_F(SettingsActions, AWipeOfAFileThatIsNoDatabaseIsAnswered) {
  const std::string not_a_database = "this is not a database, and it is long enough to have a header";
  // A plain text file sits where the database should be. The wipe answers the library's error and
  // leaves the file as it was.
  write_text(data() / "History.sqlite", not_a_database);

  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()),
            Answer(std::unexpected("file is not a database")));
  EXPECT_FALSE(saved_settings().keeps_history);
  EXPECT_THAT(calls, ElementsAre("reload"));
  EXPECT_EQ(read_text(data() / "History.sqlite"), not_a_database);
}

TEST_F(SettingsActions, AFailedSaveAnswersItsErrorAndStopsThere) {
  add_history_entry("kept");
  write_text(data() / "not-a-folder", "");
  // The path is an existing plain file, so it cannot hold settings.json and every save there
  // fails.
  mutable_state().dirs.settings_dir = data() / "not-a-folder";
  // The expected error comes from a direct save to the same place, so the test does not depend on
  // the platform's wording.
  const auto expected_error = services::save_settings(state().dirs.settings_dir, services::default_settings(),
                                                      services::SettingsSource::File);
  ASSERT_FALSE(expected_error);

  EXPECT_EQ(act(state(), "toggle:keeps_history", scripted()),
            Answer(std::unexpected(expected_error.error())));
  // The failed save stops the action before the wipe, so the one entry survives.
  EXPECT_EQ(entries_in_history(), 1) << "no wipe after a failed save";

  auto window = std::make_shared<testing::FakeWindow>();
  // finish_welcome saves the same way and answers with the same error. It closes no window and
  // tells the core nothing.
  EXPECT_EQ(finish_welcome(state(), shell::Window(window), scripted()),
            Answer(std::unexpected(expected_error.error())));
  EXPECT_THAT(window->operations(), IsEmpty()) << "the window stays open";
  EXPECT_THAT(calls, IsEmpty()) << "the core is not told";
}

}  // namespace
}  // namespace window
