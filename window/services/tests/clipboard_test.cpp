#include "window/services/clipboard.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testing/eventually.h"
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
    argv.reserve(args.size() + 1);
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
    // Read until xclip closes its output.
    const bool ended = test_support::eventually(
        [&] {
          while (g_main_context_iteration(nullptr, FALSE)) {
          }
          char buffer[4096];
          ssize_t n;
          while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
          return n == 0;
        },
        test_support::kEventually, std::chrono::milliseconds(1));
    ::close(out[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
  }

  static testing::Xvfb* xvfb;
};

testing::Xvfb* ClipboardOnX::xvfb = nullptr;

// The silent clipboard manager on the test's display, for one test: it owns
// CLIPBOARD_MANAGER and takes every request without a reply.
class SilentManager {
 public:
  SilentManager() {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(SILENT_CLIPBOARD_MANAGER), nullptr};
    if (posix_spawn(&pid_, SILENT_CLIPBOARD_MANAGER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~SilentManager() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  SilentManager(const SilentManager&) = delete;
  SilentManager& operator=(const SilentManager&) = delete;

  // Waits until it owns the selection.
  bool wait_ready() {
    return wait_for([&] { return !lines_.empty() && lines_.front() == "ready"; });
  }
  // The targets it has been asked for so far.
  std::vector<std::string> requests() {
    read_lines();
    return lines_.empty() ? lines_ : std::vector<std::string>(lines_.begin() + 1, lines_.end());
  }
  // Waits until it has been asked for something.
  bool wait_request() {
    return wait_for([&] { return lines_.size() > 1; });
  }

 private:
  template <typename Check>
  bool wait_for(Check check) {
    return pid_ > 0 && test_support::eventually(
                           [&] {
                             read_lines();
                             return check();
                           },
                           test_support::kEventually, std::chrono::milliseconds(10));
  }
  void read_lines() {
    char buffer[256];
    ssize_t n;
    while (out_ >= 0 && (n = ::read(out_, buffer, sizeof buffer)) > 0) pending_.append(buffer, n);
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
      lines_.push_back(pending_.substr(0, end));
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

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

TEST_F(ClipboardOnX, AClipboardManagerThatNeverAnswersHoldsUpNeitherTheCopyNorTheExit) {
  SilentManager manager;
  ASSERT_TRUE(manager.wait_ready());

  // Nothing else may run inside a copy: a second click would run inside the first.
  bool other_event_ran = false;
  const guint other_event = g_idle_add(
      [](gpointer ran) {
        *static_cast<bool*>(ran) = true;
        return G_SOURCE_REMOVE;
      },
      &other_event_ran);
  ASSERT_TRUE(copy_to_clipboard("kept while the window runs"));
  EXPECT_FALSE(other_event_ran) << "the copy waited with the event loop running";
  if (!other_event_ran) g_source_remove(other_event);
  EXPECT_EQ(read_with_xclip(), "kept while the window runs");
  EXPECT_THAT(manager.requests(), ::testing::IsEmpty()) << "the copy asked the manager to keep the text";

  // When the event loop ends (the window has closed), the text is offered to
  // the manager once, and the end does not wait for ever.
  g_idle_add(
      [](gpointer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  EXPECT_TRUE(manager.wait_request());
  EXPECT_THAT(manager.requests(), ::testing::ElementsAre("SAVE_TARGETS"));
}

}  // namespace
}  // namespace services
