// The settings file as every system keeps it.
#include <gtest/gtest.h>

#include <fstream>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/files.h"
#include "window/services/settings_file.h"
#include "window/services/settings_json.h"
#include "window/services/tests/settings_file_fixture.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using namespace testing;

TEST(SettingsFile, MissingOrBrokenFilesReadAsDefaults) {
  test_support::TempFolder folder;
  // A folder that does not exist and a folder with no settings.json both load as the defaults,
  // with no error.
  EXPECT_EQ(load_settings(folder.path() / "absent"), default_settings());
  EXPECT_EQ(load_settings(folder.path()), default_settings());

  const auto file = folder.path() / "settings.json";
  // Each text is rejected as a whole: empty, only white space, null, a byte order mark before the
  // record, a byte that is not UTF-8, text after the record, and a null value. The whole record is
  // dropped even where "muted":true is present.
  for (std::string_view text :
       {std::string_view(""), std::string_view(" \n"), std::string_view("null"),
        std::string_view("\xef\xbb\xbf{\"muted\":true}"), std::string_view("{\"x\":\"\xff\",\"muted\":true}"),
        std::string_view("{\"muted\":true}x"), std::string_view("{\"muted\":null}")}) {
    test_support::write_text(file, text);
    EXPECT_EQ(load_settings(folder.path()), default_settings()) << text;
  }

  // White space after the record is accepted, unlike the trailing x above.
  test_support::write_text(file, "{\"muted\":true}\r\n\t ");
  EXPECT_TRUE(load_settings(folder.path()).muted);

  fs::remove(file);
  // A folder in the file's place reads as the defaults too, not as an error.
  fs::create_directory(file);  // a folder where the file should be
  EXPECT_EQ(load_settings(folder.path()), default_settings());
}

TEST(SettingsFile, SaveCreatesTheFolderAndWritesTheText) {
  test_support::TempFolder folder;
  const auto settings_folder = folder.path() / "a" / "Pell";
  // The save makes both missing folders, a and Pell.
  ASSERT_TRUE(save_settings(settings_folder, default_settings(), SettingsSource::Defaults));
  const std::string text = read_text(settings_folder / "settings.json");
  // The file is the JSON text followed by one newline.
  EXPECT_EQ(text, settings_to_json(default_settings()) + "\n");
  // The exact size of the default record, so any change to default_settings or to its JSON shows
  // up here.
  EXPECT_EQ(text.size(), 402u);
  // Neither a temporary file nor a backup is left beside the file.
  EXPECT_EQ(names_in(settings_folder), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(settings_folder), default_settings());

  ASSERT_TRUE(save_settings(settings_folder, changed(), SettingsSource::File));
  EXPECT_EQ(load_settings(settings_folder), changed());
  EXPECT_EQ(names_in(settings_folder), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, SavingDropsForeignKeys) {
  test_support::TempFolder folder;
  // The unknown key "future" still lets the file load.
  test_support::write_text(folder.path() / "settings.json", R"({"muted":true,"future":[1,2]})");
  const auto loaded = load_settings_and_source(folder.path());
  ASSERT_EQ(loaded.source, SettingsSource::File);
  const Settings& s = loaded.settings;
  EXPECT_TRUE(s.muted);
  // Source File means the file read well, so no backup is made.
  ASSERT_TRUE(save_settings(folder.path(), s, loaded.source));
  const std::string text = read_text(folder.path() / "settings.json");
  EXPECT_EQ(text.find("future"), std::string::npos);
  EXPECT_EQ(text, settings_to_json(s) + "\n");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, SavingOverAnUnreadableFileKeepsItsText) {
  test_support::TempFolder folder;
  const std::string broken = "{\"muted\":true,}";
  test_support::write_text(folder.path() / "settings.json", broken);
  // The trailing comma breaks the record, so the load falls back to the defaults.
  EXPECT_EQ(load_settings_and_source(folder.path()).source, SettingsSource::Defaults);
  // Source Defaults over an existing file makes the save keep the old text as settings.json.bak-*
  // before replacing it.
  ASSERT_TRUE(save_settings(folder.path(), changed(), SettingsSource::Defaults));
  EXPECT_EQ(load_settings(folder.path()), changed());

  const auto names = names_in(folder.path());
  // The names are sorted, so settings.json comes before its backup.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "settings.json");
  EXPECT_TRUE(names[1].starts_with("settings.json.bak-")) << names[1];
  EXPECT_EQ(read_text(folder.path() / names[1]), broken);

  // A valid file is replaced without a copy.
  ASSERT_TRUE(save_settings(folder.path(), default_settings(), SettingsSource::File));
  // Still two names: the earlier backup stays and no new one is added.
  EXPECT_EQ(names_in(folder.path()).size(), 2u);
}

TEST(SettingsFile, TheBackupFollowsWhatTheLoadSaw) {
  test_support::TempFolder folder;
  const auto file = folder.path() / "settings.json";
  const std::string whole = "{\"muted\":true,\"words\":[\"mine\"]}\n";

  // A writer caught half-way: the load sees a broken text; by the save the
  // writer has finished the same file, which now reads well.
  test_support::write_text(file, whole.substr(0, 10));
  // The load sees only the first 10 bytes, so it reads the defaults.
  const auto loaded = load_settings_and_source(folder.path());
  ASSERT_EQ(loaded.source, SettingsSource::Defaults);
  {
    // Opened for input and output, so the stream writes over the file without truncating it; the
    // whole record is longer than the 10 bytes and covers them.
    std::ofstream in_place(file, std::ios::binary | std::ios::in | std::ios::out);
    in_place << whole;
  }
  // The load's source decides that a backup is made; its content is the file's text at the time of
  // the save.
  ASSERT_TRUE(save_settings(folder.path(), changed(), loaded.source));
  EXPECT_EQ(load_settings(folder.path()), changed());
  EXPECT_EQ(kept_texts(folder.path()), std::vector<std::string>{whole}) << "the text the load missed is kept";

  // The other way round: read well, then broken by the time of the save.
  test_support::TempFolder other;
  test_support::write_text(other.path() / "settings.json", whole);
  const auto read_well = load_settings_and_source(other.path());
  ASSERT_EQ(read_well.source, SettingsSource::File);
  // The file breaks after a good load; the save still keeps this broken text.
  test_support::write_text(other.path() / "settings.json", "{\"mut");
  ASSERT_TRUE(save_settings(other.path(), read_well.settings, read_well.source));
  EXPECT_EQ(kept_texts(other.path()), std::vector<std::string>{"{\"mut"});
}

// A record of one word, whose written file takes `size` bytes.
Settings record_written_as(std::size_t size) {
  Settings settings = default_settings();
  settings.words = {""};
  // The record with an empty word, plus the newline. For example, if that record takes 100 bytes,
  // without_the_word is 101, and a size of 150 gives a word of 49 w's. The size must be at least
  // without_the_word.
  const std::size_t without_the_word = settings_to_json(settings).size() + 1;
  settings.words[0].assign(size - without_the_word, 'w');
  return settings;
}

TEST(SettingsFile, EveryFileASaveWritesReadsBack) {
  const Settings at_the_bound = record_written_as(kMaxSettingsFileBytes);
  const Settings past_the_bound = record_written_as(kMaxSettingsFileBytes + 1);
  const std::string refused = "the preferences take " + std::to_string(kMaxSettingsFileBytes + 1) +
                              " bytes, more than the " + std::to_string(kMaxSettingsFileBytes) +
                              " that settings.json may hold";
  {
    test_support::TempFolder folder;
    ASSERT_TRUE(save_settings(folder.path(), at_the_bound, SettingsSource::File));
    // The bound is inclusive: a file of exactly kMaxSettingsFileBytes is written and read back.
    EXPECT_EQ(fs::file_size(folder.path() / "settings.json"), kMaxSettingsFileBytes);
    EXPECT_TRUE(load_settings(folder.path()) == at_the_bound);
  }
  // Refused before anything is made: no folder, no temporary file, and no
  // backup of a file that the load could not read.
  test_support::TempFolder folder;
  const auto missing = folder.path() / "Pell";
  // The save is refused before anything is made, and the error names both byte counts.
  EXPECT_EQ(save_settings(missing, past_the_bound, SettingsSource::Defaults), std::unexpected(refused));
  EXPECT_FALSE(fs::exists(missing));
  // Whether the file read well or not, a refused save leaves it untouched and makes no backup.
  for (const auto& [before, source] : {std::pair{std::string("{\"muted\":true}"), SettingsSource::File},
                                       std::pair{std::string("{\"muted\":"), SettingsSource::Defaults}}) {
    test_support::write_text(folder.path() / "settings.json", before);
    EXPECT_EQ(save_settings(folder.path(), past_the_bound, source), std::unexpected(refused)) << before;
    EXPECT_EQ(read_text(folder.path() / "settings.json"), before);
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"}) << before;
  }
}

}  // namespace
}  // namespace services
