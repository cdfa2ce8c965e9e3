/*
 * Checks how a list of ids becomes entries: the SQL text built for it, which of two query paths a
 * list takes, and which statements land in the reader's cache. The fixture stores five rows with
 * ids 1, 5, 7, 9 and -3, each with time 10 + id, and opens its reader only after they are written.
 */
#include <gtest/gtest.h>

#include "core/src/history/fetch.h"
#include "core/src/history/fetch_steps.h"
#include "core/src/history/inspection.h"
#include "core/src/history/reader.h"
#include "core/tests/history_fixture.h"

namespace {

using history_test::ids_of;
using test_support::TempFolder;
using Ids = std::vector<std::int64_t>;

// fetch_sql joins `count` placeholders and then appends the suffix as it is; an empty suffix
// leaves the query without ORDER BY.
TEST(FetchSql, JoinsPlaceholdersAndSuffix) {
  EXPECT_EQ(history::fetch_sql(3, history::kFallingOrder),
            "SELECT id, text, at, app FROM dictations WHERE id IN (?,?,?) ORDER BY id DESC");
  EXPECT_EQ(history::fetch_sql(1, ""), "SELECT id, text, at, app FROM dictations WHERE id IN (?)");
}

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto core = history_test::core_connection(path);
    for (std::int64_t id : {1, 5, 7, 9, -3}) {
      history_test::insert_entry(core.get(), "entry " + std::to_string(id), 10.0 + static_cast<double>(id),
                                 "App", id);
    }
    reader = std::move(*history::open_reader(store));
    ASSERT_TRUE(reader);
  }

  Ids fetch(const Ids& ids) { return ids_of(history::fetch_entries(*reader, ids)); }
  // The cache is keyed by SQL text byte for byte, so finding a text there shows which query a
  // fetch ran.
  bool ran(std::size_t count, std::string_view suffix) {
    return history::HistoryInspection::has_statement(*reader, history::fetch_sql(count, suffix));
  }

  TempFolder folder;
  std::filesystem::path path = folder.path() / "History.sqlite";
  history::History store{path};
  std::unique_ptr<history::HistoryReader> reader;
};

// Strictly falling or rising lists take one query ordered to match; ids not stored are dropped.
// The cache ends with four texts: 3 falling, 3 rising, 1 rising and, from {5, -3}, 2 falling.
TEST_F(FetchTest, SortedListsTakeOneOrderedQuery) {
  EXPECT_EQ(fetch({9, 5, 1}), (Ids{9, 5, 1}));
  EXPECT_TRUE(ran(3, history::kFallingOrder));
  EXPECT_EQ(fetch({1, 5, 9}), (Ids{1, 5, 9}));
  EXPECT_TRUE(ran(3, history::kRisingOrder));
  EXPECT_EQ(fetch({5}), Ids{5});
  EXPECT_TRUE(ran(1, history::kRisingOrder));
  EXPECT_EQ(fetch({4}), Ids{});
  EXPECT_EQ(fetch({9, 4, 1}), (Ids{9, 1}));
  EXPECT_EQ(fetch({5, -3}), (Ids{5, -3}));
  EXPECT_EQ(history::HistoryInspection::cached_statements(*reader), 4u);

  const auto entries = history::fetch_entries(*reader, Ids{-3});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (history::HistoryEntry{-3, "entry -3", 7.0, "App"}));
}

// A list in neither strict order, even a repeated id, is fetched without ORDER BY and rebuilt in
// the asked order, each occurrence of a found id giving one entry.
TEST_F(FetchTest, OtherListsAreReorderedThroughAMap) {
  EXPECT_EQ(fetch({5, 9, 1}), (Ids{5, 9, 1}));
  EXPECT_TRUE(ran(3, ""));
  EXPECT_EQ(fetch({7, 7}), (Ids{7, 7}));
  EXPECT_EQ(fetch({5, 4, 9, 4, 5}), (Ids{5, 9, 5}));

  // The map holds each found id once, whatever the repeats, and omits ids not stored.
  auto map = history::fetch_reordered(*reader, Ids{9, 2, 9});
  ASSERT_TRUE(map.has_value()) << map.error();
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->at(9).text, "entry 9");
}

// An empty list prepares nothing; a list one longer than the connection's variable limit (read
// with -1, which leaves it unchanged) gives nothing on both paths, and fetch_reordered reports it
// as an error.
TEST_F(FetchTest, EmptyAndOversizedListsGiveNothing) {
  EXPECT_EQ(fetch({}), Ids{});
  EXPECT_EQ(history::HistoryInspection::cached_statements(*reader), 0u);

  const int limit =
      sqlite3_limit(history::HistoryInspection::connection(*reader), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  Ids many(static_cast<std::size_t>(limit) + 1);
  // Ids count down from limit + 1 to 1, so the list is strictly falling; the swap below makes it
  // unordered.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::int64_t>(many.size() - i);
  EXPECT_EQ(fetch(many), Ids{});
  std::swap(many[0], many[1]);
  EXPECT_EQ(fetch(many), Ids{});
  EXPECT_FALSE(history::fetch_reordered(*reader, many).has_value());
}

}  // namespace
