/*
 * Checks treat_file_size_limit_as_error in forked children. Under a 100-byte RLIMIT_FSIZE, saving
 * the default settings kills an unprepared process. After the start-up step, the same save returns
 * the OS error text instead, the existing settings.json keeps its bytes, and the folder holds no
 * other file.
 */
#include "window/src/main/file_size_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/files.h"
#include "window/services/settings_file.h"
#include "window/services/tests/child_process.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using services::testing::run_in_child;

// Saves the defaults (402 bytes) under a file-size limit of 100 bytes.
std::string save_under_a_small_limit(const fs::path& folder) {
  // The hard limit is set as well as the soft one, so the child cannot raise it back before the
  // save.
  const rlimit limit{100, 100};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
  auto saved = services::save_settings(folder, services::default_settings(), services::SettingsSource::File);
  return saved ? "saved" : saved.error();
}

TEST(FileSizeLimit, ASavePastTheLimitAnswersAnErrorAndLeavesTheFileAlone) {
  test_support::TempFolder folder;
  const std::string before = "{\"muted\":true}";
  test_support::write_text(folder.path() / "settings.json", before);

  // The limit does bite: without the start-up step it ends the process.
  test_support::TempFolder killed;
  // The control case runs in a folder of its own, so any partial file it writes cannot disturb the
  // settings.json checked below.
  EXPECT_EQ(run_in_child([&] { return save_under_a_small_limit(killed.path()); }).ending,
            "killed by File size limit exceeded");

  const auto child = run_in_child([&] {
    treat_file_size_limit_as_error();
    return save_under_a_small_limit(folder.path());
  });
  EXPECT_EQ(child.ending, "exited 0");
  EXPECT_EQ(child.output, "File too large (os error 27)");
  EXPECT_EQ(services::read_file(folder.path() / "settings.json", 1024), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1) << "no temporary file is left";
}

}  // namespace
}  // namespace window
