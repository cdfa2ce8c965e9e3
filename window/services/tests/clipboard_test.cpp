#include "window/services/clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "window/services/tests/xvfb.h"

extern char** environ;

namespace services {
namespace {

class ClipboardOnX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    xvfb = new testing::Xvfb();
    ASSERT_FALSE(xvfb->display().empty());
    setenv("DISPLAY", xvfb->display().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  static void TearDownTestSuite() {
    delete xvfb;
    xvfb = nullptr;
  }

  // What another program reads from the clipboard. The GTK loop keeps running
  // meanwhile, since this process serves the text.
  static std::string read_with_xclip(const char* target = nullptr) {
    int out[2];
    if (::pipe(out) != 0) return "<no pipe>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"xclip", "-o", "-selection", "clipboard"};
    if (target) args.insert(args.end(), {"-t", target});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      return "<no xclip>";
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string text;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      char buffer[4096];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || std::chrono::steady_clock::now() > give_up) break;
      g_usleep(1000);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
  }

  static testing::Xvfb* xvfb;
};

testing::Xvfb* ClipboardOnX::xvfb = nullptr;

TEST_F(ClipboardOnX, AnotherProgramReadsTheTextUnchanged) {
  for (const std::string& text : {
           std::string("h\xc3\xa9llo"),
           std::string("two\nlines\n\nand an emoji \xf0\x9f\x98\x80 "),
           std::string("  spaced \t tab\r\nCR LF stays  "),
       }) {
    ASSERT_TRUE(copy_to_clipboard(text));
    EXPECT_EQ(read_with_xclip(), text);
    EXPECT_EQ(read_with_xclip("UTF8_STRING"), text);
    EXPECT_EQ(read_with_xclip("text/plain;charset=utf-8"), text);
  }
  // The bare text/plain type is ASCII: line feeds stay line feeds there too.
  ASSERT_TRUE(copy_to_clipboard("one\ntwo\r\nthree\n"));
  EXPECT_EQ(read_with_xclip("text/plain"), "one\ntwo\r\nthree\n");
}

TEST_F(ClipboardOnX, AnEmptyTextReplacesTheFormerOne) {
  ASSERT_TRUE(copy_to_clipboard("former"));
  ASSERT_EQ(read_with_xclip(), "former");
  ASSERT_TRUE(copy_to_clipboard(""));
  EXPECT_EQ(read_with_xclip(), "");
  // Still the owner, and it offers text.
  EXPECT_NE(read_with_xclip("TARGETS").find("UTF8_STRING"), std::string::npos);
}

}  // namespace
}  // namespace services
