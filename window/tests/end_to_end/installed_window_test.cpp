// The program as `cmake --install` places it, under a prefix given on the
// command line and beneath a packager's DESTDIR: one file in the binary folder
// of the GNU layout, bound to nothing in the build tree, that shows its page
// when started from there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "window/tests/end_to_end/real_window.h"

namespace window::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// Every file and folder beneath `root`, relative to it, in order; none when
// nothing made it.
std::vector<std::string> entries_beneath(const fs::path& root) {
  std::vector<std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries.push_back(entry.path().lexically_relative(root).string());
  std::ranges::sort(entries);
  return entries;
}

// The relative path of a file and those of the folders that lead to it, as
// entries_beneath lists them.
std::vector<std::string> file_and_its_folders(fs::path file) {
  std::vector<std::string> entries;
  for (; !file.empty(); file = file.parent_path()) entries.push_back(file.string());
  std::ranges::sort(entries);
  return entries;
}

class InstalledWindow : public RealWindow {
 protected:
  // Runs `cmake --install` on this build tree with these arguments and
  // environment changes (as Child::start takes them).
  ::testing::AssertionResult install(const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment) const {
    std::vector<std::string> argv = {PELL_CMAKE, "--install", PELL_BUILD_DIR};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path log = folder_.path() / "install.log";
    auto cmake = shell::testing::Child::start(argv, environment, log, log);
    const auto status = cmake.wait(test_support::kEventually);
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cmake --install ended with " << status.value_or(-1) << ": " << test_support::read_text(log);
  }

  test_support::TempFolder folder_;
};

TEST_F(InstalledWindow, OnlyTheProgramIsInstalledAndItShowsItsPageFromThere) {
  const fs::path program = fs::path(PELL_INSTALL_BINDIR) / "pell-window";

  const fs::path prefix = folder_.path() / "prefix";
  ASSERT_TRUE(install({"--prefix", prefix.string()}, {"DESTDIR"}));
  EXPECT_THAT(entries_beneath(prefix), ElementsAreArray(file_and_its_folders(program)));
  const fs::path installed = prefix / program;
  ASSERT_TRUE(fs::is_regular_file(installed));
  EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);

  // The packager's way: the configured prefix, beneath DESTDIR.
  const fs::path stage = folder_.path() / "stage";
  ASSERT_TRUE(install({}, {"DESTDIR=" + stage.string()}));
  EXPECT_THAT(
      entries_beneath(stage),
      ElementsAreArray(file_and_its_folders(fs::path(PELL_INSTALL_PREFIX).relative_path() / program)));

  // A library path into the build tree (a build RUNPATH) would keep the copy
  // working only while the build tree is there.
  const fs::path dynamic = folder_.path() / "dynamic-section";
  auto readelf = shell::testing::Child::start({"readelf", "--dynamic", installed.string()}, {}, dynamic);
  ASSERT_EQ(readelf.wait(test_support::kEventually), 0);
  const std::string entries = test_support::read_text(dynamic);
  ASSERT_THAT(entries, HasSubstr("(NEEDED)"));
  EXPECT_THAT(entries, Not(HasSubstr(PELL_BUILD_DIR)));

  program_file_ = installed;
  const std::string id = start_window({});
  ASSERT_FALSE(id.empty());
  close_and_expect_exit_0();
}

}  // namespace
}  // namespace window::testing
