/*
 * Tests app_dirs through an injected variable lookup, checking which data folder it picks, which
 * variables it asks for, that it creates nothing on disk, and that the default lookup reads the
 * real environment. Every folder it returns is the data folder itself, except the log folder,
 * which adds /Logs.
 */
#include "window/services/app_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "testing/temp_folder.h"

namespace services {
namespace {

using Env = std::map<std::string, std::string>;

// The lambda holds `env` by reference, so the map must outlive each call. When `asked` is given,
// every name looked up is recorded in order, repeats included.
VariableLookup lookup_in(const Env& env, std::vector<std::string>* asked = nullptr) {
  return [&env, asked](std::string_view name) -> std::optional<std::string> {
    if (asked) asked->emplace_back(name);
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

struct Case {
  const char* what;
  Env env;
  std::string data;
};

// The cases fix the precedence. A non-empty, valid LOCALAPPDATA is used as it stands. Otherwise
// HOME, then USERPROFILE, gets AppData/Local added, and an empty or invalid UTF-8 value counts as
// absent. With none of them, the path is relative to ".". For example, HOME "/home/d" with
// USERPROFILE "/users/ann" gives "/home/d/AppData/Local/Pell".
TEST(AppDirs, ChoosesTheDataFolderFromTheVariablesThatCount) {
  const std::string bad_utf8 = "/data/\xed\xa0\x80";  // an encoded lone surrogate
  const std::vector<Case> cases = {
      {"local app data", {{"LOCALAPPDATA", "/home/ann/.local"}}, "/home/ann/.local/Pell"},
      {"trailing separator", {{"LOCALAPPDATA", "/data/"}}, "/data/Pell"},
      {"empty local app data, profile",
       {{"LOCALAPPDATA", ""}, {"USERPROFILE", "/users/ann"}},
       "/users/ann/AppData/Local/Pell"},
      {"home wins over profile",
       {{"HOME", "/home/d"}, {"USERPROFILE", "/users/ann"}},
       "/home/d/AppData/Local/Pell"},
      {"empty home", {{"HOME", ""}, {"USERPROFILE", "/users/ann"}}, "/users/ann/AppData/Local/Pell"},
      {"invalid local app data",
       {{"LOCALAPPDATA", bad_utf8}, {"HOME", "/home/ann"}},
       "/home/ann/AppData/Local/Pell"},
      {"invalid home", {{"HOME", "/h\xff"}, {"USERPROFILE", "/users/ann"}}, "/users/ann/AppData/Local/Pell"},
      {"nothing counts", {}, "./AppData/Local/Pell"},
      {"nothing counts, all empty",
       {{"HOME", ""}, {"USERPROFILE", ""}, {"LOCALAPPDATA", ""}},
       "./AppData/Local/Pell"},
      {"spaces count unchanged", {{"LOCALAPPDATA", "  "}}, "  /Pell"},
      {"relative value kept", {{"HOME", "rel/home/"}}, "rel/home/AppData/Local/Pell"},
      {"non-ASCII value", {{"LOCALAPPDATA", "/d\xc3\xa9j\xc3\xa0"}}, "/d\xc3\xa9j\xc3\xa0/Pell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AppDirs dirs = app_dirs("Pell", lookup_in(c.env));
    EXPECT_EQ(dirs.history_dir.native(), c.data);
    EXPECT_EQ(dirs.settings_dir.native(), c.data);
    EXPECT_EQ(dirs.port_dir.native(), c.data);
    EXPECT_EQ(dirs.log_dir.native(), c.data + "/Logs");
  }
}

// HOME is asked first even though LOCALAPPDATA, which wins when valid, is also set.
TEST(AppDirs, ReadsOnlyItsThreeVariablesAndHomeFirst) {
  const Env env = {{"LOCALAPPDATA", "/x"}, {"HOME", "/h"}};
  std::vector<std::string> asked;
  app_dirs("Pell", lookup_in(env, &asked));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "HOME");
  for (const auto& name : asked) {
    EXPECT_TRUE(name == "HOME" || name == "USERPROFILE" || name == "LOCALAPPDATA") << name;
  }
}

// The root lies inside a fresh temporary folder and is never made, so its absence afterwards shows
// app_dirs only computes paths.
TEST(AppDirs, TouchesNothingOnDisk) {
  const test_support::TempFolder folder;
  const auto root = folder.path() / "missing";
  const Env env = {{"LOCALAPPDATA", root.native()}};
  const AppDirs dirs = app_dirs("Pell", lookup_in(env));
  EXPECT_EQ(dirs.settings_dir, root / "Pell");
  EXPECT_FALSE(std::filesystem::exists(root));
}

// The variable is process-wide, so it is unset again to keep it from reaching later tests.
TEST(AppDirs, ReadsTheProcessEnvironment) {
  ASSERT_EQ(setenv("LOCALAPPDATA", "/from/env", 1), 0);
  EXPECT_EQ(app_dirs("Pell").port_dir.native(), "/from/env/Pell");
  unsetenv("LOCALAPPDATA");
}

}  // namespace
}  // namespace services
