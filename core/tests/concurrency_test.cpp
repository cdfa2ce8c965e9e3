// The window reads, searches and wipes while another process writes, as the
// core does: every failure must be the busy outcome, never anything else, and
// the core's connection and statement must go on working afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "core/src/history/clear_history.h"
#include "core/src/history/fetch.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "core/tests/history_fixture.h"

extern char** environ;

namespace {

using test_support::TempFolder;
using Clock = std::chrono::steady_clock;

// What the writer reported once its input was closed.
struct WriterOutcome {
  int status = -1;
  long inserted_before = 0;
  std::vector<std::int64_t> ids_after;
  std::string errors;
};

// The writer process (core_history_writer), inserting until finish().
class Writer {
 public:
  Writer(const TempFolder& folder, const std::filesystem::path& database, int after)
      : out_(folder.path() / "writer.out"), err_(folder.path() / "writer.err") {
    int input[2];
    EXPECT_EQ(pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = CORE_HISTORY_WRITER;
    std::string database_arg = database.string(), after_arg = std::to_string(after);
    char* argv[] = {const_cast<char*>(program.c_str()), database_arg.data(), after_arg.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    input_ = input[1];
  }
  ~Writer() {
    if (input_ >= 0) finish();
  }

  // True while the writer is still inserting (it stops early only on a failure).
  bool running() { return waitpid(pid_, &status_, WNOHANG) == 0; }

  // Closes the writer's input, waits for it to end and reads its report.
  WriterOutcome finish() {
    close(input_);
    input_ = -1;
    WriterOutcome outcome;
    if (pid_ > 0 && waitpid(pid_, &status_, 0) != pid_ && errno != ECHILD) return outcome;
    outcome.status = status_;
    std::ifstream out(out_);
    out >> outcome.inserted_before;
    for (std::int64_t id; out >> id;) outcome.ids_after.push_back(id);
    std::stringstream errors;
    errors << std::ifstream(err_).rdbuf();
    outcome.errors = errors.str();
    return outcome;
  }

 private:
  std::filesystem::path out_, err_;
  pid_t pid_ = 0;
  int input_ = -1;
  int status_ = -1;
};

void expect_clean_exit(const WriterOutcome& outcome) {
  ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.errors;
  EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << outcome.errors;
}

// The ids of the writer's rows written after the wipes, as a search finds them.
std::vector<std::int64_t> found_after_the_wipes(history::History& store) {
  auto reader = history::open_reader(store);
  EXPECT_TRUE(reader.has_value() && *reader) << (reader ? "" : reader.error());
  if (!reader || !*reader) return {};
  std::vector<std::int64_t> ids = history::search_ids(**reader, "after the wipes");
  std::reverse(ids.begin(), ids.end());
  return ids;
}

TEST(Concurrency, StoreWorksBesideAWritingProcess) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  history_test::core_connection(path);  // the core has created the database
  Writer writer(folder, path, 5);

  // Enough rounds of the store beside the writer, however slowly this machine
  // runs them.
  int rounds = 0, busy = 0, wipes = 0;
  bool saw_written = false;  // an entry of the writer's was listed
  const auto give_up = Clock::now() + std::chrono::seconds(120);
  while (!(rounds >= 100 && wipes > 0 && saw_written) && Clock::now() < give_up && writer.running()) {
    history::History store(path);  // one handle per request, as the window's commands do
    auto listed = history::recent_entries(store, 100);
    if (!listed) {
      EXPECT_EQ(listed.error(), "database is locked");
      ++busy;
    } else {
      EXPECT_TRUE(
          std::is_sorted(listed->rbegin(), listed->rend(), [](auto& a, auto& b) { return a.id < b.id; }));
      saw_written = saw_written || !listed->empty();
    }
    auto reader = history::open_reader(store);
    if (!reader) {
      EXPECT_EQ(reader.error(), "database is locked");
      ++busy;
    } else if (*reader) {
      std::vector<std::int64_t> ids = history::search_ids(**reader, "dictation writ");
      EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
      if (ids.size() > 100) ids.resize(100);
      const auto entries = history::fetch_entries(**reader, ids);
      for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_GT(entries[i - 1].id, entries[i].id);
    }
    if (++rounds % 25 == 0) {
      auto wiped = history::clear_history(store);
      if (!wiped) {
        EXPECT_EQ(wiped.error(), "database is locked");
        ++busy;
      } else {
        ++wipes;
      }
    }
  }
  const WriterOutcome outcome = writer.finish();
  expect_clean_exit(outcome);
  EXPECT_GT(outcome.inserted_before, 0);
  EXPECT_GT(wipes, 0);
  RecordProperty("rounds", rounds);
  RecordProperty("busy", busy);

  history::History store(path);
  EXPECT_EQ(found_after_the_wipes(store), outcome.ids_after);

  // With the writer gone, a wipe leaves nothing, and new entries are indexed again.
  ASSERT_TRUE(history::clear_history(store).has_value());
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
  auto reader = std::move(*history::open_reader(store));
  EXPECT_TRUE(history::search_ids(*reader, "dictation").empty());
  auto core = history_test::core_connection(path);
  const auto id = history_test::insert_entry(core.get(), "dictation after the wipe");
  EXPECT_EQ(history::search_ids(*reader, "dictation"), std::vector<std::int64_t>{id});
}

// A wipe is one transaction: the core's kept INSERT never meets the table
// without its index, so no insert fails but with the busy outcome, and every
// insert after the wipes lands in the index.
TEST(Concurrency, ManyWipesLeaveTheCoresStatementWorking) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  history_test::core_connection(path);
  constexpr int kAfter = 20;
  Writer writer(folder, path, kAfter);

  constexpr int kWipes = 40;
  int wipes = 0, busy = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(120);
  while (wipes < kWipes && Clock::now() < give_up && writer.running()) {
    history::History store(path);
    auto wiped = history::clear_history(store);
    if (wiped) {
      ++wipes;
    } else {
      EXPECT_EQ(wiped.error(), "database is locked");
      ++busy;
    }
  }
  const WriterOutcome outcome = writer.finish();
  expect_clean_exit(outcome);
  EXPECT_EQ(wipes, kWipes);
  EXPECT_GT(outcome.inserted_before, 0);
  RecordProperty("busy", busy);

  ASSERT_EQ(outcome.ids_after.size(), static_cast<std::size_t>(kAfter));
  history::History store(path);
  EXPECT_EQ(found_after_the_wipes(store), outcome.ids_after);
  auto newest = history::recent_entries(store, kAfter);
  ASSERT_TRUE(newest.has_value()) << newest.error();
  std::vector<std::int64_t> newest_ids = history_test::ids_of(*newest);
  std::reverse(newest_ids.begin(), newest_ids.end());
  EXPECT_EQ(newest_ids, outcome.ids_after);
}

}  // namespace
