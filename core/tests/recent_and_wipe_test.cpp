#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>

#include "core/src/history/clear_history.h"
#include "core/src/history/connection.h"
#include "core/src/history/inspection.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "core/tests/history_fixture.h"
#include "testing/eventually.h"
#include "testing/file_text.h"

namespace {

using history::History;
using history_test::ids_of;
using test_support::TempFolder;

class RecentAndWipeTest : public ::testing::Test {
 protected:
  // Dictations that all say "secret": most of them in the database file, the
  // newest in the write-ahead log only.
  void fill_with_secrets(sqlite3* core) {
    history_test::exec(core, "BEGIN");
    for (int i = 0; i < 2000; ++i)
      history_test::insert_entry(core, "secret words number " + std::to_string(i));
    history_test::exec(core, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
    for (int i = 0; i < 20; ++i)
      history_test::insert_entry(core, "secret words in the log " + std::to_string(i));
  }

  // Waits until the wipe's VACUUM has committed: what is left of the wipe
  // then is the checkpoint.
  void wait_until_compacted(std::int64_t pages_before) const {
    auto watcher = history_test::plain_connection(path);
    EXPECT_TRUE(test_support::eventually(
        [&] { return history_test::pragma_value(watcher.get(), "PRAGMA page_count") < pages_before / 4; }));
  }

  // Whether the bytes of the database file or its write-ahead log hold `text`:
  // what anyone who reads the files finds of the wiped dictations.
  bool files_hold(std::string_view text) const {
    for (const char* suffix : {"", "-wal"}) {
      if (test_support::read_text(path.string() + suffix).find(text) != std::string::npos) return true;
    }
    return false;
  }

  TempFolder folder;
  std::filesystem::path path = folder.path() / "History.sqlite";
};

TEST_F(RecentAndWipeTest, NewestHundredByIdWhateverTheirTimes) {
  {
    auto core = history_test::core_connection(path);
    history_test::exec(core.get(), "BEGIN");
    // Times run backwards, so ordering by `at` would give the opposite list.
    for (int i = 1; i <= 150; ++i)
      history_test::insert_entry(core.get(), "entry " + std::to_string(i), 5000.0 - i);
    history_test::exec(core.get(), "COMMIT");
  }
  History store(path);
  auto entries = history::recent_entries(store, 100);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  ASSERT_EQ(entries->size(), 100u);
  EXPECT_EQ(entries->front().id, 150);
  EXPECT_EQ(entries->back().id, 51);
  EXPECT_EQ(entries->front().text, "entry 150");
  EXPECT_TRUE(std::is_sorted(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.id > b.id; }));

  EXPECT_TRUE(history::recent_entries(store, 0)->empty());
  EXPECT_EQ(history::recent_entries(store, UINT64_MAX)->size(), 150u);
  // Repeated listing reuses its statement.
  EXPECT_EQ(history::HistoryInspection::cached_statements(store), 1u);
}

TEST_F(RecentAndWipeTest, WipeEmptiesCompactsAndIndexesNewEntriesAgain) {
  auto core = history_test::core_connection(path);
  fill_with_secrets(core.get());
  const auto size_before = std::filesystem::file_size(path);
  ASSERT_TRUE(files_hold("secret words in the log"));

  History store(path);
  ASSERT_EQ(history::recent_entries(store, 1)->size(), 1u);  // leaves a cached statement behind
  auto wiped = history::clear_history(store);
  ASSERT_TRUE(wiped.has_value()) << wiped.error();
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
  EXPECT_LT(std::filesystem::file_size(path), size_before / 4);
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "History.sqlite-wal"), 0u);
  EXPECT_FALSE(files_hold("secret"));

  auto reader = history::open_reader(store);
  ASSERT_TRUE(reader.has_value() && *reader);
  EXPECT_TRUE(history::search_ids(**reader, "secret").empty());

  // The core, still connected, goes on writing; the recreated trigger indexes it.
  const auto id = history_test::insert_entry(core.get(), "fresh secret");
  EXPECT_EQ(history::search_ids(**reader, "secret"), std::vector<std::int64_t>{id});
  EXPECT_EQ(ids_of(*history::recent_entries(store, 100)), std::vector<std::int64_t>{id});
}

TEST_F(RecentAndWipeTest, WipeOfDatabaseWithoutTablesSucceeds) {
  {
    auto bare = history::open_connection(path, false);
    history_test::exec(bare->get(), "CREATE TABLE other(x)");
  }
  History store(path);
  ASSERT_TRUE(history::clear_history(store).has_value());
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
}

TEST_F(RecentAndWipeTest, WipeWhileTheCoreHoldsTheDatabaseDropsNothing) {
  auto core = history_test::core_connection(path);
  history_test::insert_entry(core.get(), "kept");
  History store(path);
  ASSERT_EQ(history::recent_entries(store, 100)->size(), 1u);

  history_test::exec(core.get(), "BEGIN IMMEDIATE");
  auto wiped = history::clear_history(store);
  ASSERT_FALSE(wiped.has_value());
  EXPECT_EQ(wiped.error(), "database is locked");
  history_test::exec(core.get(), "COMMIT");

  EXPECT_EQ(history::recent_entries(store, 100)->size(), 1u);
  ASSERT_TRUE(history::clear_history(store).has_value());
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
}

// A reader that began before the wipe (the core in the middle of a read, say)
// still sees the old entries, and their pages stay in the files until the
// log can be copied back and truncated: a wipe that cannot do so within the
// busy time has not erased them and says so.
TEST_F(RecentAndWipeTest, WipeBesideAReaderThatHoldsOnIsAnError) {
  auto core = history_test::core_connection(path);
  fill_with_secrets(core.get());
  auto reader = history_test::plain_connection(path);
  history_test::exec(reader.get(), "BEGIN; SELECT count(*) FROM dictations");

  History store(path);
  auto wiped = history::clear_history(store);
  ASSERT_FALSE(wiped.has_value());
  EXPECT_EQ(wiped.error(), "database is locked");
  EXPECT_TRUE(history::recent_entries(store, 100)->empty()) << "gone for every later read";
  EXPECT_TRUE(files_hold("secret"));

  history_test::exec(reader.get(), "COMMIT");
  ASSERT_TRUE(history::clear_history(store).has_value());
  EXPECT_FALSE(files_hold("secret"));
}

TEST_F(RecentAndWipeTest, WipeWaitsForAReaderThatLetsGoWithinTheBusyTime) {
  auto core = history_test::core_connection(path);
  fill_with_secrets(core.get());
  const std::int64_t pages_before = history_test::pragma_value(core.get(), "PRAGMA page_count");
  auto reader = history_test::plain_connection(path);
  history_test::exec(reader.get(), "BEGIN; SELECT count(*) FROM dictations");

  // The reader lets go while the checkpoint waits for it.
  std::thread letting_go([&] {
    wait_until_compacted(pages_before);
    history_test::exec(reader.get(), "COMMIT");
  });
  History store(path);
  auto wiped = history::clear_history(store);
  letting_go.join();
  ASSERT_TRUE(wiped.has_value()) << wiped.error();
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "History.sqlite-wal"), 0u);
  EXPECT_FALSE(files_hold("secret"));
}

// The core's own checkpoint (its automatic one, after a write) may be under
// way when the wipe's begins: SQLite turns the wipe's away at once, without
// waiting, and it is tried again within the busy time.
TEST_F(RecentAndWipeTest, WipeRetriesACheckpointThatAnotherOneTurnedAway) {
  auto core = history_test::core_connection(path);
  fill_with_secrets(core.get());
  const std::int64_t pages_before = history_test::pragma_value(core.get(), "PRAGMA page_count");

  // A checkpoint that holds the checkpoint lock until it is let go: it waits
  // in its busy handler, called first for a write lock that another
  // connection holds for a moment.
  struct Held {
    std::promise<void> holding;
    std::shared_future<void> let_go;
    bool first = true;
  };
  std::promise<void> let_go;
  Held held{.holding = {}, .let_go = let_go.get_future().share()};
  auto checkpointing = history_test::plain_connection(path);
  history_test::exec(checkpointing.get(), "SELECT count(*) FROM dictations");  // opens the log
  sqlite3_busy_handler(
      checkpointing.get(),
      [](void* context, int) {
        auto* held = static_cast<Held*>(context);
        if (std::exchange(held->first, false)) {
          held->holding.set_value();
          held->let_go.wait();
        }
        return 0;
      },
      &held);
  auto writing = history_test::plain_connection(path);
  history_test::exec(writing.get(), "BEGIN IMMEDIATE");
  std::thread other_checkpoint([&] {
    sqlite3_wal_checkpoint_v2(checkpointing.get(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  });
  const bool holding =
      held.holding.get_future().wait_for(test_support::kEventually) == std::future_status::ready;
  history_test::exec(writing.get(), "COMMIT");
  if (!holding) {
    let_go.set_value();
    other_checkpoint.join();
    FAIL() << "the other checkpoint did not wait for the write lock";
  }

  std::thread letting_go([&] {
    wait_until_compacted(pages_before);
    // A moment for the wipe's first try to be turned away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    let_go.set_value();
  });
  History store(path);
  auto wiped = history::clear_history(store);
  letting_go.join();
  other_checkpoint.join();
  ASSERT_TRUE(wiped.has_value()) << wiped.error();
  EXPECT_FALSE(files_hold("secret"));
}

}  // namespace
