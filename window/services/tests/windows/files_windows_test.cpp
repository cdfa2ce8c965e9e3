// The file and folder layers against the real Windows file system.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/temp_folder.h"
#include "text/environment.h"
#include "window/services/app_dirs.h"
#include "window/services/files.h"
#include "window/services/settings_file.h"
#include "window/services/settings_json.h"

namespace services {
namespace {

using ::testing::EndsWith;

// A file held open the way another program reads it: sharing everything, so
// that it may be replaced underneath.
HANDLE open_for_reading(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_all(HANDLE file) {
  std::string text;
  char buffer[256];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

TEST(FilesOnWindows, ReplacingAFileWithoutReaders) {
  test_support::TempFolder folder;
  const auto target = folder.path() / "settings.json";
  const auto temporary = folder.path() / "settings.tmp-1";
  ASSERT_TRUE(write_new_file_synced(target, "old\n", {}));
  ASSERT_TRUE(write_new_file_synced(temporary, "new\n", target));
  const auto replaced = replace_file(temporary, target);
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(read_file(target, kMaxSettingsFileBytes), "new\n");
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

// Whether a rename may replace a file that another program holds open, even
// one that shares deleting, depends on the system and its file system (Wine
// refuses). Either way nothing is lost: replaced, the reader keeps what it
// opened; refused, the target keeps its whole text, no temporary file is
// left, and the next save after the reader has gone goes through.
TEST(FilesOnWindows, ReplacingWhileAReaderHoldsTheTargetLosesNothing) {
  test_support::TempFolder folder;
  Settings settings = default_settings();
  ASSERT_TRUE(save_settings(folder.path(), settings, SettingsSource::File));
  const auto target = folder.path() / "settings.json";
  const auto temporary = folder.path() / ("settings.tmp-" + std::to_string(current_process_id()));
  const HANDLE reader = open_for_reading(target);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);

  settings.muted = true;
  const auto saved = save_settings(folder.path(), settings, SettingsSource::File);
  EXPECT_EQ(read_all(reader).size(), 402u);  // the defaults' text, as it was opened
  if (saved) {
    EXPECT_EQ(load_settings(folder.path()), settings);
    EXPECT_FALSE(std::filesystem::exists(temporary));
  } else {
    EXPECT_THAT(saved.error(), EndsWith(" (os error 5)"));  // ERROR_ACCESS_DENIED
    EXPECT_EQ(load_settings(folder.path()), default_settings());
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "a failed save leaves no temporary file";
  }
  CloseHandle(reader);

  const auto again = save_settings(folder.path(), settings, SettingsSource::File);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(load_settings(folder.path()), settings);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(FilesOnWindows, AReaderHoldingTheTemporaryFileDoesNotStopTheWrite) {
  test_support::TempFolder folder;
  const auto path = folder.path() / "held";
  ASSERT_TRUE(write_new_file_synced(path, "first, longer text", {}));
  const HANDLE reader = open_for_reading(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Emptied and written again while the reader is there.
  EXPECT_TRUE(write_new_file_synced(path, "second", {}));
  EXPECT_EQ(read_file(path, kMaxSettingsFileBytes), "second");
  CloseHandle(reader);
}

TEST(FilesOnWindows, FailuresCarryTheWindowsErrorCode) {
  EXPECT_EQ(current_process_id(), GetCurrentProcessId());
  test_support::TempFolder folder;
  const auto missing = read_file(folder.path() / "missing", kMaxSettingsFileBytes);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().value(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

  const auto no_folder = write_new_file_synced(folder.path() / "no" / "file", "x", {});
  ASSERT_FALSE(no_folder);
  EXPECT_THAT(no_folder.error(), EndsWith(" (os error 3)"));  // ERROR_PATH_NOT_FOUND

  // The target is a folder that is not empty: the rename is refused and the
  // source stays.
  const auto source = folder.path() / "source";
  ASSERT_TRUE(write_new_file_synced(source, "x", {}));
  std::filesystem::create_directories(folder.path() / "busy" / "inner");
  const auto refused = replace_file(source, folder.path() / "busy");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), EndsWith(" (os error 5)"));  // ERROR_ACCESS_DENIED
  EXPECT_THAT(refused.error(), ::testing::Not(::testing::HasSubstr("\n")));
  EXPECT_TRUE(std::filesystem::exists(source));
}

// Sets a variable for one test and restores the old state afterwards.
class Variable {
 public:
  Variable(const wchar_t* name, const std::wstring* value) : name_(name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      saved_.emplace(size, L'\0');
      saved_->resize(GetEnvironmentVariableW(name, saved_->data(), size));
    }
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~Variable() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> saved_;
};

TEST(FilesOnWindows, TheDataFolderComesFromTheProcessEnvironment) {
  const std::wstring local = L"C:\\Users\\ann\\AppData\\Local";
  const std::wstring profile = L"C:\\Users\\\u00e5sa";
  const std::wstring lone_surrogate = L"C:\\Data\xD800";
  const std::wstring empty;
  {
    Variable a(L"LOCALAPPDATA", &local), b(L"HOME", nullptr);
    const AppDirs dirs = app_dirs("Pell");
    EXPECT_EQ(dirs.settings_dir.native(), L"C:\\Users\\ann\\AppData\\Local\\Pell");
    EXPECT_EQ(dirs.log_dir.native(), L"C:\\Users\\ann\\AppData\\Local\\Pell\\Logs");
  }
  {
    // Empty and not valid Unicode do not count; the profile's non-ASCII name
    // is carried over exactly.
    Variable a(L"LOCALAPPDATA", &lone_surrogate), b(L"HOME", &empty), c(L"USERPROFILE", &profile);
    EXPECT_EQ(text::environment_variable("HOME"), "");
    EXPECT_EQ(text::environment_variable("LOCALAPPDATA"), std::nullopt);
    EXPECT_EQ(app_dirs("Pell").history_dir.native(), L"C:\\Users\\\u00e5sa\\AppData\\Local\\Pell");
  }
  {
    Variable a(L"LOCALAPPDATA", nullptr), b(L"HOME", nullptr), c(L"USERPROFILE", nullptr);
    EXPECT_EQ(text::environment_variable("USERPROFILE"), std::nullopt);
    EXPECT_EQ(app_dirs("Pell").port_dir.native(), L".\\AppData\\Local\\Pell");
  }
  const std::wstring long_value(5000, L'x');
  Variable a(L"PELL_LONG_VALUE", &long_value);
  EXPECT_EQ(text::environment_variable("PELL_LONG_VALUE"), std::string(5000, 'x'));
}

}  // namespace
}  // namespace services
