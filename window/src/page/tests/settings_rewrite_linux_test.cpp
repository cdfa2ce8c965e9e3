// An action while the core rewrites settings.json in place, with the rewrite
// standing at each point of the action where it can make a difference. The
// points are caught through inotify and a signal on the action's own thread,
// which Linux has.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "window/services/settings_json.h"
#include "window/src/page/settings_actions.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

using testing::read_text;
using testing::sample_settings;
using testing::write_text;

// The core's rewrite in place: it opens the file truncated, writes the first
// half of the text, then the second half and closes it. Each step is a plain
// system call, so that a signal handler may take it.
class InPlaceWriter {
 public:
  static constexpr int kSteps = 3;

  InPlaceWriter(const std::filesystem::path& path, std::string_view text) : path_(path), text_(text) {}
  InPlaceWriter(const InPlaceWriter&) = delete;
  InPlaceWriter& operator=(const InPlaceWriter&) = delete;
  ~InPlaceWriter() { steps(kSteps); }

  void steps(int count) {
    for (; count > 0 && done_ < kSteps; --count) step();
  }
  int done() const { return done_; }
  // Every write took all its bytes.
  bool written_whole() const { return written_whole_; }

 private:
  void step() {
    const std::size_t half = text_.size() / 2;
    switch (done_) {
      case 0:
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        break;
      case 1:
        write_part(text_.substr(0, half));
        break;
      default:
        write_part(text_.substr(half));
        ::close(fd_);
        break;
    }
    done_ = done_ + 1;
  }
  void write_part(std::string_view part) {
    if (::write(fd_, part.data(), part.size()) != static_cast<ssize_t>(part.size())) written_whole_ = false;
  }

  const std::filesystem::path path_;
  const std::string_view text_;
  std::atomic<int> fd_ = -1;
  std::atomic<int> done_ = 0;
  std::atomic<bool> written_whole_ = true;
};

// While it lives, the writer takes the given numbers of steps the moment the
// first, second, ... read of settings.json in the folder has closed the file.
// inotify reports each close by a signal to the thread that made this object,
// which is the one that runs the action and closes the file: the handler runs
// on the way back from the close, so the action goes on only after the steps.
class StepsAtReads {
 public:
  StepsAtReads(const std::filesystem::path& folder, InPlaceWriter& writer, std::vector<int> steps)
      : writer_(writer), steps_(std::move(steps)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_, 0);
    EXPECT_GE(::inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_NOWRITE), 0);
    // A signal handler finds its object through a static alone.
    active_ = this;
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    EXPECT_EQ(::sigaction(SIGIO, &action, &previous_), 0);
    const f_owner_ex owner{F_OWNER_TID, ::gettid()};
    EXPECT_EQ(::fcntl(inotify_, F_SETOWN_EX, &owner), 0);
    EXPECT_EQ(::fcntl(inotify_, F_SETFL, O_NONBLOCK | O_ASYNC), 0);
  }
  ~StepsAtReads() {
    // No signal is raised after this, and one raised before has been handled
    // on the way back from this very call.
    ::fcntl(inotify_, F_SETFL, O_NONBLOCK);
    ::sigaction(SIGIO, &previous_, nullptr);
    active_ = nullptr;
    ::close(inotify_);
  }
  StepsAtReads(const StepsAtReads&) = delete;
  StepsAtReads& operator=(const StepsAtReads&) = delete;

 private:
  static void on_signal(int) {
    const int saved_errno = errno;
    if (StepsAtReads* self = active_) self->take_events();
    errno = saved_errno;
  }

  void take_events() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0 || std::string_view(event->name) != "settings.json") continue;
        const std::size_t read = reads_;
        reads_ = read + 1;
        if (read < steps_.size()) writer_.steps(steps_[read]);
      }
    }
  }

  static inline std::atomic<StepsAtReads*> active_ = nullptr;
  InPlaceWriter& writer_;
  const std::vector<int> steps_;
  const int inotify_;
  std::atomic<std::size_t> reads_ = 0;
  struct sigaction previous_ {};
};

class SettingsActionsUnderARewrite : public testing::PageFixture {
 protected:
  std::vector<std::filesystem::path> backups() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(data())) {
      if (entry.path().filename().native().starts_with("settings.json.bak-")) found.push_back(entry.path());
    }
    return found;
  }
};

// The core rewrites settings.json in place (truncates it, then writes it in
// two pieces) while the user clicks. Whatever the action's load catches of
// it, and wherever the rest of the rewrite falls, the user's text survives
// whole: in settings.json, or in a kept backup.
TEST_F(SettingsActionsUnderARewrite, EveryInterleavingLosesNothing) {
  const std::string text = services::settings_to_json(sample_settings()) + "\n";
  services::Settings clicked = sample_settings();
  clicked.submits = !clicked.submits;
  services::Settings clicked_on_defaults = services::default_settings();
  clicked_on_defaults.submits = !clicked_on_defaults.submits;

  // The writer's steps: 1 truncates, 2 writes the first half, 3 the rest.
  // Those not taken before the action or at its two reads (the load, and the
  // save's look at what the file holds now) follow the action.
  enum class Holds { Rewrite, Clicked, ClickedOnDefaults };
  struct Case {
    int before;
    int at_load;
    int at_second_read;
    Holds holds;  // what settings.json holds in the end
    bool backup;  // whether the rewrite's text is kept beside it
  };
  const Case cases[] = {
      {0, 0, 0, Holds::Rewrite, false},  // the rewrite follows the action
      // Between the save's look and its rename: the rewrite goes to the file
      // that the rename replaces, whose text the save had read.
      {0, 0, 1, Holds::Clicked, false},
      {0, 0, 2, Holds::Clicked, false},
      {0, 0, 3, Holds::Clicked, false},
      // Between the load and the save's look, which finds the file empty or half written.
      {0, 1, 0, Holds::Clicked, true},
      {0, 1, 1, Holds::Clicked, true},
      {0, 1, 2, Holds::Clicked, true},
      {0, 2, 0, Holds::Clicked, true},
      {0, 2, 1, Holds::Clicked, true},
      {0, 3, 0, Holds::Clicked, false},  // done whole between them: the text the load read
      // The load finds the file empty or half written (the save then does not read it again).
      {1, 0, 0, Holds::ClickedOnDefaults, true},
      {1, 1, 0, Holds::ClickedOnDefaults, true},
      {1, 2, 0, Holds::ClickedOnDefaults, true},
      {2, 0, 0, Holds::ClickedOnDefaults, true},
      {2, 1, 0, Holds::ClickedOnDefaults, true},  // whole by the save, but the load saw half
      {3, 0, 0, Holds::Clicked, false},           // the action follows the rewrite
  };
  int rounds_with_a_backup = 0;
  for (const Case& c : cases) {
    const std::string round = "steps " + std::to_string(c.before) + ", " + std::to_string(c.at_load) + ", " +
                              std::to_string(c.at_second_read);
    for (const auto& backup : backups()) std::filesystem::remove(backup);
    write_text(settings_file(), text);
    Answer answer = std::unexpected(std::string("not run"));
    {
      InPlaceWriter writer(settings_file(), text);
      writer.steps(c.before);
      {
        const StepsAtReads at_reads(data(), writer, {c.at_load, c.at_second_read});
        answer = act(state(), "toggle:submits", scripted());
      }
      EXPECT_EQ(writer.done(), c.before + c.at_load + c.at_second_read)
          << round << ": the reads came otherwise";
      writer.steps(InPlaceWriter::kSteps);
      EXPECT_TRUE(writer.written_whole()) << round;
    }
    ASSERT_EQ(answer, null_answer()) << round;

    const std::string now = read_text(settings_file());
    bool survived = now == text || services::settings_from_json(now) == clicked;
    for (const auto& backup : backups()) survived = survived || read_text(backup) == text;
    ASSERT_TRUE(survived) << round << ": the user's text is gone; settings.json holds " << now;
    rounds_with_a_backup += !backups().empty();

    switch (c.holds) {
      case Holds::Rewrite:
        EXPECT_EQ(now, text) << round;
        break;
      case Holds::Clicked:
        EXPECT_EQ(services::settings_from_json(now), clicked) << round;
        break;
      case Holds::ClickedOnDefaults:
        EXPECT_EQ(services::settings_from_json(now), clicked_on_defaults) << round;
        break;
    }
    std::vector<std::string> kept;
    for (const auto& backup : backups()) kept.push_back(read_text(backup));
    EXPECT_EQ(kept, c.backup ? std::vector{text} : std::vector<std::string>{}) << round;
  }
  // The action was caught at the writer's half-way point in some cases.
  EXPECT_GT(rounds_with_a_backup, 0);
}

}  // namespace
}  // namespace window
