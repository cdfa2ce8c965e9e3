#include "window/services/settings_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "window/services/files.h"
#include "window/services/settings_json.h"
#include "window/services/tests/temp_folder.h"

namespace services {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  auto text = read_file(path);
  return text.value_or("<unreadable>");
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Settings changed() {
  Settings s = default_settings();
  s.muted = true;
  s.mic = "dev";
  return s;
}

std::string temporary_name() {
  return "settings.tmp-" + std::to_string(current_process_id());
}

TEST(SettingsFile, MissingOrBrokenFilesReadAsDefaults) {
  testing::TempFolder folder;
  EXPECT_EQ(load_settings(folder.path() / "absent"), default_settings());
  EXPECT_EQ(load_settings(folder.path()), default_settings());

  const auto file = folder.path() / "settings.json";
  for (std::string_view text :
       {std::string_view(""), std::string_view(" \n"), std::string_view("null"),
        std::string_view("\xef\xbb\xbf{\"muted\":true}"), std::string_view("{\"x\":\"\xff\",\"muted\":true}"),
        std::string_view("{\"muted\":true}x"), std::string_view("{\"muted\":null}")}) {
    testing::write_text(file, text);
    EXPECT_EQ(load_settings(folder.path()), default_settings()) << text;
  }

  testing::write_text(file, "{\"muted\":true}\r\n\t ");
  EXPECT_TRUE(load_settings(folder.path()).muted);

  fs::remove(file);
  fs::create_directory(file);  // a folder where the file should be
  EXPECT_EQ(load_settings(folder.path()), default_settings());
}

TEST(SettingsFile, SaveCreatesTheFolderAndWritesTheText) {
  testing::TempFolder folder;
  const auto settings_folder = folder.path() / "a" / "Pell";
  ASSERT_TRUE(save_settings(settings_folder, default_settings()));
  const std::string text = read_text(settings_folder / "settings.json");
  EXPECT_EQ(text, settings_to_json(default_settings()) + "\n");
  EXPECT_EQ(text.size(), 402u);
  EXPECT_EQ(names_in(settings_folder), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(settings_folder), default_settings());

  ASSERT_TRUE(save_settings(settings_folder, changed()));
  EXPECT_EQ(load_settings(settings_folder), changed());
  EXPECT_EQ(names_in(settings_folder), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, SavingDropsForeignKeys) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / "settings.json", R"({"muted":true,"future":[1,2]})");
  Settings s = load_settings(folder.path());
  EXPECT_TRUE(s.muted);
  ASSERT_TRUE(save_settings(folder.path(), s));
  const std::string text = read_text(folder.path() / "settings.json");
  EXPECT_EQ(text.find("future"), std::string::npos);
  EXPECT_EQ(text, settings_to_json(s) + "\n");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, SavingOverAnUnreadableFileKeepsItsText) {
  testing::TempFolder folder;
  const std::string broken = "{\"muted\":true,}";
  testing::write_text(folder.path() / "settings.json", broken);
  ASSERT_TRUE(save_settings(folder.path(), changed()));
  EXPECT_EQ(load_settings(folder.path()), changed());

  const auto names = names_in(folder.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "settings.json");
  EXPECT_TRUE(names[1].starts_with("settings.json.bak-")) << names[1];
  EXPECT_EQ(read_text(folder.path() / names[1]), broken);

  // A valid file is replaced without a copy.
  ASSERT_TRUE(save_settings(folder.path(), default_settings()));
  EXPECT_EQ(names_in(folder.path()).size(), 2u);
}

TEST(SettingsFile, AnUnkeepableUnreadableFileFailsTheSaveAndStays) {
  testing::TempFolder folder;
  // A folder so deep that the temporary file's path still fits the system's
  // limit but the kept copy's longer name does not.
  const std::size_t limit = 4095;
  fs::path deep = folder.path();
  const std::size_t wanted = limit - std::string_view("/settings.json.bak-1234567890123").size() + 1;
  while (deep.native().size() < wanted) {
    const std::size_t left = wanted - deep.native().size() - 1;
    deep /= std::string(std::min<std::size_t>(left, 200), 'd');
  }
  ASSERT_EQ(deep.native().size(), wanted);
  fs::create_directories(deep);
  const std::string broken = "{\"muted\":";
  testing::write_text(deep / "settings.json", broken);

  const auto result = save_settings(deep, changed());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "File name too long (os error 36)");
  EXPECT_EQ(read_text(deep / "settings.json"), broken);
  EXPECT_EQ(names_in(deep), (std::vector<std::string>{"settings.json", temporary_name()}));
}

TEST(SettingsFile, FailuresAreReportedAsOperatingSystemErrors) {
  testing::TempFolder folder;
  testing::write_text(folder.path() / "plain", "x");
  EXPECT_EQ(save_settings(folder.path() / "plain" / "Pell", default_settings()).error(),
            "Not a directory (os error 20)");

  // The temporary file cannot be created: a folder stands in its place.
  fs::create_directory(folder.path() / temporary_name());
  EXPECT_EQ(save_settings(folder.path(), default_settings()).error(), "Is a directory (os error 21)");
  EXPECT_FALSE(fs::exists(folder.path() / "settings.json"));
  fs::remove(folder.path() / temporary_name());
}

TEST(SettingsFile, AFailedRenameLeavesTheTargetAndTheTemporaryFile) {
  testing::TempFolder folder;
  const auto target = folder.path() / "settings.json";
  fs::create_directories(target / "inside");  // a non-empty folder cannot be replaced by a file
  const auto result = save_settings(folder.path(), changed());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(read_text(folder.path() / temporary_name()), settings_to_json(changed()) + "\n");

  // A later save empties and reuses the same temporary file.
  fs::remove_all(target);
  ASSERT_TRUE(save_settings(folder.path(), default_settings()));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(folder.path()), default_settings());
}

}  // namespace
}  // namespace services
