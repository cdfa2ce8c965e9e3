#include "window/src/page/open_web_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/eventually.h"
#include "testing/temp_folder.h"

namespace window {
namespace {

namespace fs = std::filesystem;

// Children of this process that have ended and not been reaped.
int zombie_children() {
  int zombies = 0;
  const std::string parent = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == parent && state == "Z") ++zombies;
  }
  return zombies;
}

class OpenWebPage : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // An opener on PATH that writes its arguments, one a line, to `record`.
  void install_opener() {
    const fs::path opener = folder_.path() / "xdg-open";
    {
      std::ofstream out(opener);
      out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record_.native() << ".tmp'\nmv '"
          << record_.native() << ".tmp' '" << record_.native() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("PATH", (folder_.path().native() + ":/usr/bin:/bin").c_str(), 1);
  }

  std::string wait_for_record() {
    // The opener runs detached; a loaded machine may take a while to start it.
    test_support::eventually([&] { return fs::exists(record_); }, test_support::kEventually,
                             std::chrono::milliseconds(10));
    std::ifstream in(record_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test_support::TempFolder folder_;
  fs::path record_ = folder_.path() / "arguments";
  std::string saved_path_;
};

TEST_F(OpenWebPage, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  install_opener();
  const std::string address = "https://pell.example.com/a b?x=$(touch pwned)&y='z';`id`";
  open_web_page(address);
  EXPECT_EQ(wait_for_record(), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_EQ(zombie_children(), 0);
}

TEST_F(OpenWebPage, AMissingOpenerIsNoFailure) {
  ::setenv("PATH", folder_.path().c_str(), 1);
  open_web_page("https://pell.example.com");
  EXPECT_EQ(zombie_children(), 0);
}

}  // namespace
}  // namespace window
