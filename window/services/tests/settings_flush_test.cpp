// Which folders a save flushes to the disk, and when, and what it makes of a
// file system that will not flush them. This program's own fsync stands in
// front of the system's: each flush of a folder is recorded with the names
// that the folder holds at that moment, and may be answered with an error as
// such a file system answers, before the real flush runs.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/settings_file.h"
#include "window/services/tests/settings_file_fixture.h"

namespace {

namespace fs = std::filesystem;

struct FolderFlush {
  fs::path folder;
  // Its names, a backup's time left out.
  std::vector<std::string> names;

  bool operator==(const FolderFlush&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const FolderFlush& flush) {
    out << flush.folder << " holding";
    for (const auto& name : flush.names) out << " " << name;
    return out;
  }
};

// The record of the one test that runs at a time in this program.
struct Flushes {
  std::vector<FolderFlush> seen;
  // What a flush of a folder answers, before it is tried; 0 for the system's answer.
  int folder_error = 0;
};

Flushes& flushes() {
  static Flushes record;
  return record;
}

std::vector<std::string> names_at_flush(const fs::path& folder) {
  std::vector<std::string> names = services::testing::names_in(folder);
  for (auto& name : names) {
    if (name.starts_with("settings.json.bak-")) name = "settings.json.bak-*";
  }
  return names;
}

}  // namespace

extern "C" int fsync(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
    flushes().seen.push_back({folder, names_at_flush(folder)});
    if (flushes().folder_error != 0) {
      errno = flushes().folder_error;
      return -1;
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace services {
namespace {

using testing::changed;
using testing::clicks;
using testing::kept_texts;
using testing::temporary_name;

TEST(SettingsFlush, AFirstSaveFlushesEveryNewFolderIntoItsParent) {
  test_support::TempFolder temp;
  const fs::path base = fs::canonical(temp.path());
  flushes() = {};
  ASSERT_TRUE(save_settings(base / "a" / "b" / "Pell", changed(), SettingsSource::Defaults));
  EXPECT_THAT(flushes().seen,
              ::testing::ElementsAre(FolderFlush{base, {"a"}}, FolderFlush{base / "a", {"b"}},
                                     FolderFlush{base / "a" / "b", {"Pell"}},
                                     FolderFlush{base / "a" / "b" / "Pell", {"settings.json"}}));

  flushes() = {};
  ASSERT_TRUE(save_settings(base / "a" / "b" / "Pell", changed(), SettingsSource::File));
  EXPECT_THAT(flushes().seen,
              ::testing::ElementsAre(FolderFlush{base / "a" / "b" / "Pell", {"settings.json"}}))
      << "folders that stand are not made again";
}

// The kept name reaches the disk before the rename; a file system that cannot
// flush a folder (as some answer EINVAL or ENOTSUP) is asked all the same, and
// its answer fails nothing: each click saves, and the text that the first one
// could not read is kept once.
TEST(SettingsFlush, AFolderIsFlushedAfterABackupAndBeforeTheRenameWhereverTheSystemCan) {
  for (const int error : {0, EINVAL, ENOTSUP}) {
    test_support::TempFolder temp;
    const fs::path folder = fs::canonical(temp.path());
    const std::string broken = "{\"muted\":";
    test_support::write_text(folder / "settings.json", broken);
    flushes() = {};
    flushes().folder_error = error;

    ASSERT_EQ(clicks(folder, 3), "saved, saved, saved, ") << "error " << error;
    const std::vector<std::string> backed_up = {"settings.json", "settings.json.bak-*"};
    std::vector<std::string> before_rename = backed_up;
    before_rename.push_back(temporary_name());
    EXPECT_THAT(flushes().seen,
                ::testing::ElementsAre(FolderFlush{folder, before_rename}, FolderFlush{folder, backed_up},
                                       FolderFlush{folder, backed_up}, FolderFlush{folder, backed_up}))
        << "error " << error;
    EXPECT_EQ(load_settings(folder), changed()) << "error " << error;
    EXPECT_EQ(kept_texts(folder), std::vector<std::string>{broken}) << "error " << error;
  }
}

}  // namespace
}  // namespace services
