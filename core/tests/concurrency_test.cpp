// The window reads, searches and wipes while another process writes, as the
// core does: every failure must be the busy outcome, never anything else.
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

using history_test::TempFolder;

TEST(Concurrency, StoreWorksBesideAWritingProcess) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  history_test::core_connection(path);  // the core has created the database

  const std::string writer = CORE_HISTORY_WRITER;
  const std::string out = (folder.path() / "writer.out").string();
  // The writer runs until its standard input ends: after enough rounds of the
  // store beside it, however slowly this machine runs them.
  int stop_writer[2];
  ASSERT_EQ(::pipe(stop_writer), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, stop_writer[0], 0);
  posix_spawn_file_actions_addclose(&actions, stop_writer[1]);
  std::string path_arg = path.string();
  char* argv[] = {const_cast<char*>(writer.c_str()), path_arg.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, writer.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(stop_writer[0]);

  int status = 0;
  int rounds = 0, busy = 0, wipes = 0;
  bool saw_written = false;  // an entry of the writer's was listed
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (stop_writer[1] >= 0 &&
        ((rounds >= 100 && wipes > 0 && saw_written) || std::chrono::steady_clock::now() > give_up)) {
      ::close(stop_writer[1]);
      stop_writer[1] = -1;
    }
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
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  long inserted = 0;
  std::ifstream(out) >> inserted;
  EXPECT_GT(inserted, 0);
  EXPECT_GT(wipes, 0);
  RecordProperty("rounds", rounds);
  RecordProperty("busy", busy);

  // With the writer gone, a wipe leaves nothing, and new entries are indexed again.
  history::History store(path);
  ASSERT_TRUE(history::clear_history(store).has_value());
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
  auto reader = std::move(*history::open_reader(store));
  EXPECT_TRUE(history::search_ids(*reader, "dictation").empty());
  auto core = history_test::core_connection(path);
  const auto id = history_test::insert_entry(core.get(), "dictation after the wipe");
  EXPECT_EQ(history::search_ids(*reader, "dictation"), std::vector<std::int64_t>{id});
}

}  // namespace
