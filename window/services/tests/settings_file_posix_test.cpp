// The settings file against what a POSIX system can put in its place: links,
// FIFOs, devices, memory and path limits, another user's file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include "window/services/tests/child_process.h"

#include <fstream>
#include <functional>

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

TEST(SettingsFile, AnUnkeepableUnreadableFileFailsTheSaveAndStays) {
  test_support::TempFolder folder;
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
  test_support::write_text(deep / "settings.json", broken);

  const auto result = save_settings(deep, changed(), SettingsSource::Defaults);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "File name too long (os error 36)");
  EXPECT_EQ(read_text(deep / "settings.json"), broken);
  EXPECT_EQ(names_in(deep), std::vector<std::string>{"settings.json"}) << "no temporary file is left";
}

TEST(SettingsFile, FailuresAreReportedAsOperatingSystemErrors) {
  test_support::TempFolder folder;
  test_support::write_text(folder.path() / "plain", "x");
  EXPECT_EQ(save_settings(folder.path() / "plain" / "Pell", default_settings(), SettingsSource::File).error(),
            "Not a directory (os error 20)");

  // The temporary file cannot be created: a folder stands in its place.
  fs::create_directory(folder.path() / temporary_name());
  EXPECT_EQ(save_settings(folder.path(), default_settings(), SettingsSource::File).error(),
            "Is a directory (os error 21)");
  EXPECT_FALSE(fs::exists(folder.path() / "settings.json"));
  fs::remove(folder.path() / temporary_name());
}

TEST(SettingsFile, AFailedRenameLeavesTheTargetAndRemovesTheTemporaryFile) {
  test_support::TempFolder folder;
  const auto target = folder.path() / "settings.json";
  fs::create_directories(target / "inside");  // a non-empty folder cannot be replaced by a file
  const auto result = save_settings(folder.path(), changed(), SettingsSource::Defaults);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});

  fs::remove_all(target);
  ASSERT_TRUE(save_settings(folder.path(), default_settings(), SettingsSource::Defaults));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(load_settings(folder.path()), default_settings());
}

TEST(SettingsFile, WhatIsNotAPlainFileOfSensibleSizeReadsAsTheDefaultsAtOnce) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& file)> make;
    std::string outcome;
  };
  const Case cases[] = {
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       "defaults"},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "defaults"},
      {"a record one byte over the bound",
       [](const fs::path& file) {
         test_support::write_text(file, muted_record_of_size(kMaxSettingsFileBytes + 1));
       },
       "defaults"},
      {"a record of just the bound",
       [](const fs::path& file) {
         test_support::write_text(file, muted_record_of_size(kMaxSettingsFileBytes));
       },
       "file, muted"},
      {"a link to a record",
       [](const fs::path& file) {
         test_support::write_text(file.parent_path() / "elsewhere", "{\"muted\":true}");
         fs::create_symlink("elsewhere", file);
       },
       "file, muted"},
  };
  for (const auto& c : cases) {
    test_support::TempFolder folder;
    c.make(folder.path() / "settings.json");
    const auto child = testing::run_contained([&] { return load_outcome(folder.path()); });
    EXPECT_EQ(child.ending, "exited 0") << c.name;
    EXPECT_EQ(child.output, c.outcome) << c.name;
  }
}

TEST(SettingsFile, RunningOutOfMemoryReadsAsTheDefaults) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator ends the process where the system's throws";
#endif
  test_support::TempFolder folder;
  test_support::TempFolder small;
  // A valid record within the bound but beyond the memory left, written
  // piece by piece so that no large block lingers in this process's heap.
  {
    std::ofstream out(folder.path() / "settings.json", std::ios::binary);
    out << "{\"muted\":true,\"words\":[\"\"";
    const std::string word = ",\"" + std::string(100, 'w') + "\"";
    for (std::size_t size = 0; size + word.size() < kMaxSettingsFileBytes - 100; size += word.size())
      out << word;
    out << "]}";
  }
  ASSERT_GT(fs::file_size(folder.path() / "settings.json"), kMaxSettingsFileBytes - 200);
  test_support::write_text(small.path() / "settings.json", "{\"muted\":true}");

  const auto child = testing::run_in_child([&] {
    testing::limit_address_space(std::size_t{256} << 10);
    // The small file shows that the limit leaves room for an ordinary load.
    return load_outcome(folder.path()) + " / " + load_outcome(small.path());
  });
  EXPECT_EQ(child.ending, "exited 0");
  EXPECT_EQ(child.output, "defaults / file, muted");
}

TEST(SettingsFile, TheTemporaryFileNeverWritesThroughWhatStoodThere) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& temporary, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a link to a file", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "victim", t); }},
      {"a dangling link", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "created", t); }},
      {"a hard link", [](const fs::path& t, const fs::path& o) { fs::create_hard_link(o / "victim", t); }},
  };
  for (const auto& c : cases) {
    test_support::TempFolder folder;
    test_support::TempFolder outside;
    test_support::write_text(outside.path() / "victim", "not yours");
    c.plant(folder.path() / temporary_name(), outside.path());

    ASSERT_TRUE(save_settings(folder.path(), changed(), SettingsSource::File)) << c.name;
    EXPECT_EQ(read_text(outside.path() / "victim"), "not yours") << c.name;
    EXPECT_FALSE(fs::exists(outside.path() / "created")) << c.name;
    EXPECT_EQ(fs::symlink_status(folder.path() / "settings.json").type(), fs::file_type::regular) << c.name;
    EXPECT_EQ(load_settings(folder.path()), changed()) << c.name;
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"}) << c.name;
  }
}

mode_t permissions_at(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What the folder reads as, and every text kept in it, readable or not.
std::string what_is_left(const fs::path& folder) {
  std::string left = load_outcome(folder);
  for (const auto& text : kept_texts(folder)) left += " | kept " + text;
  return left;
}

// The words are personal: a save leaves the file exactly as readable to
// others as it was, whatever the umask, and so do the kept texts beside it.
// And its owner can always read back what was saved, and what was kept: a
// file that the owner could not read would read as the defaults, and every
// click would be lost. Run as an ordinary user, as root reads every file.
TEST(SettingsFile, ASaveKeepsThePermissionsOfTheFileItReplacesAndItsOwnerCanReadIt) {
  struct Case {
    std::string name;
    mode_t umask;
    std::function<void(const fs::path& file)> make;
    mode_t expected;
    std::string kept = {};
  };
  const std::string text = "{\"pill\":\"top\"}";
  const auto file_of = [&text](mode_t mode, const std::string& held = "") {
    return [mode, held = held.empty() ? text : held](const fs::path& file) {
      test_support::write_text(file, held);
      fs::permissions(file, static_cast<fs::perms>(mode));
    };
  };
  const Case cases[] = {
      {"a first save", 022, [](const fs::path&) {}, 0644},
      {"a private file", 022, file_of(0600), 0600},
      {"a group's file under a stricter umask", 077, file_of(0640), 0640},
      {"a read-only file", 022, file_of(0444), 0644},
      {"a private unreadable file, kept by a link", 022, file_of(0600, "{\"muted\""), 0600, "{\"muted\""},
      {"a file its owner may only write", 022, file_of(0200), 0600, text},
      {"a file that no one may read", 077, file_of(0000), 0600, text},
      {"a link to a private file", 022,
       [&](const fs::path& file) {
         file_of(0600)(file.parent_path() / "elsewhere");
         fs::create_symlink("elsewhere", file);
       },
       0600},
  };
  for (const auto& c : cases) {
    test_support::TempFolder folder;
    const auto file = folder.path() / "settings.json";
    const auto child = testing::run_as_ordinary_user(folder.path(), [&] {
      ::umask(c.umask);
      c.make(file);
      const std::string answers = clicks(folder.path(), 2);
      return answers + what_is_left(folder.path());
    });
    EXPECT_EQ(child.output, "saved, saved, file, muted" + (c.kept.empty() ? "" : " | kept " + c.kept))
        << c.name;
    EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular) << c.name;
    EXPECT_EQ(permissions_at(file), c.expected) << c.name;
    for (const auto& name : names_in(folder.path())) {
      if (name.starts_with("settings.json.bak-")) {
        EXPECT_EQ(permissions_at(folder.path() / name), c.expected) << c.name << ": " << name;
      }
    }
  }
}

// A folder that its owner may enter and write but not list cannot be opened
// to be flushed. The save goes through all the same: the text it could not
// read is kept once, and the next clicks read the file back.
TEST(SettingsFile, AFolderItsOwnerCannotListStillTakesTheSaves) {
  test_support::TempFolder folder;
  const auto settings_folder = folder.path() / "Pell";
  const auto child = testing::run_as_ordinary_user(folder.path(), [&] {
    fs::create_directory(settings_folder);
    test_support::write_text(settings_folder / "settings.json", "{\"pill\":\"top\"}");
    fs::permissions(settings_folder / "settings.json", fs::perms::owner_write);
    fs::permissions(settings_folder, fs::perms::owner_write | fs::perms::owner_exec);
    const std::string answers = clicks(settings_folder, 3);
    fs::permissions(settings_folder, fs::perms::owner_all);
    return answers + what_is_left(settings_folder);
  });
  EXPECT_EQ(child.output, "saved, saved, saved, file, muted | kept {\"pill\":\"top\"}");
}

TEST(SettingsFile, AFileThatCannotBeLinkedIsKeptAsACopy) {
  if (::geteuid() != 0 || read_text("/proc/sys/fs/protected_hardlinks") != "1\n") {
    GTEST_SKIP() << "needs root and protected hard links, to save as another user";
  }
  // A file of another owner that the saving user may read but not write:
  // protected hard links refuse the link.
  test_support::TempFolder folder;
  fs::permissions(folder.path(), fs::perms::all);
  const auto file = folder.path() / "settings.json";
  const std::string broken = "{\"muted\":tr";
  test_support::write_text(file, broken);
  fs::permissions(
      file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  const auto child = testing::run_in_child([&] {
    if (!testing::become_nobody()) return std::string("could not become nobody");
    ::umask(077);  // the copy's bits are the file's, not what the umask leaves of them
    return clicks(folder.path(), 1);
  });
  EXPECT_EQ(child.ending, "exited 0");
  ASSERT_EQ(child.output, "saved, ");
  EXPECT_EQ(load_settings(folder.path()), changed());
  EXPECT_EQ(kept_texts(folder.path()), std::vector<std::string>{broken});
  for (const auto& name : names_in(folder.path())) {
    if (!name.starts_with("settings.json.bak-")) continue;
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, testing::kNobody) << "a copy of the saving user's";
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "with the permissions of the file";
  }
}

}  // namespace
}  // namespace services
