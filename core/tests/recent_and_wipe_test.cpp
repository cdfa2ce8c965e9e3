#include <gtest/gtest.h>

#include "core/src/history/clear_history.h"
#include "core/src/history/connection.h"
#include "core/src/history/inspection.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "core/tests/history_fixture.h"

namespace {

using history::History;
using history_test::ids_of;
using test_support::TempFolder;

class RecentAndWipeTest : public ::testing::Test {
 protected:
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
  history_test::exec(core.get(), "BEGIN");
  for (int i = 0; i < 2000; ++i)
    history_test::insert_entry(core.get(), "secret words number " + std::to_string(i));
  history_test::exec(core.get(), "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  const auto size_before = std::filesystem::file_size(path);

  History store(path);
  ASSERT_EQ(history::recent_entries(store, 1)->size(), 1u);  // leaves a cached statement behind
  auto wiped = history::clear_history(store);
  ASSERT_TRUE(wiped.has_value()) << wiped.error();
  EXPECT_TRUE(history::recent_entries(store, 100)->empty());
  EXPECT_LT(std::filesystem::file_size(path), size_before / 4);
  EXPECT_EQ(std::filesystem::file_size(folder.path() / "History.sqlite-wal"), 0u);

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

}  // namespace
