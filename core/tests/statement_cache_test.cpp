/*
 * Tests the per-connection statement cache of history::Database and the query helpers built on it.
 * prepare_cached keys compiled statements by their exact SQL text. query_rows binds SqlParam
 * values and passes each row to a callback as a HistoryEntry of id, text, time and app. query_ids
 * collects the first column of each row. Most tests use an in-memory connection; the busy test
 * needs a file in rollback-journal mode and a second connection holding a lock. The tests inspect
 * statements().statements directly to count and find cache entries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "core/src/history/connection.h"
#include "core/src/history/database.h"
#include "core/src/history/query.h"
#include "core/src/history/statement_cache.h"
#include "core/tests/history_fixture.h"

namespace {

using history::HistoryEntry;
using history::Int;
using history::SqlParam;
using history::Text;

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = history::open_connection(":memory:", false);
    ASSERT_TRUE(opened.has_value());
    database.emplace(std::move(*opened));
  }

  // Any failure fails the calling test, but the rows read so far are still returned.
  std::vector<HistoryEntry> rows(std::string_view sql, std::span<const SqlParam> params = {}) {
    std::vector<HistoryEntry> entries;
    auto ran = history::query_rows(*database, sql, params,
                                   [&](HistoryEntry&& entry) { entries.push_back(std::move(entry)); });
    EXPECT_TRUE(ran.has_value()) << ran.error();
    return entries;
  }

  std::optional<history::Database> database;
};

TEST_F(StatementCacheTest, SameTextCompilesOnce) {
  auto first = history::prepare_cached(*database, "SELECT 1");
  auto second = history::prepare_cached(*database, "SELECT 1");
  ASSERT_TRUE(first.has_value() && second.has_value());
  // Both calls return the same sqlite3_stmt pointer, and only one entry is stored.
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(database->statements().statements.size(), 1u);
  // Texts are keys byte for byte.
  auto spaced = history::prepare_cached(*database, "SELECT  1");
  EXPECT_NE(*spaced, *first);
}

TEST_F(StatementCacheTest, SixtyFifthTextEmptiesTheWholeCache) {
  auto text = [](int i) { return "SELECT " + std::to_string(i); };
  std::vector<sqlite3_stmt*> statements;
  statements.reserve(64);
  for (int i = 0; i < 64; ++i) statements.push_back(*history::prepare_cached(*database, text(i)));
  ASSERT_EQ(database->statements().statements.size(), 64u);

  // A cached text is used as it is, with nothing emptied.
  EXPECT_EQ(*history::prepare_cached(*database, text(17)), statements[17]);
  EXPECT_EQ(database->statements().statements.size(), 64u);

  // The 65th distinct text clears all 64 entries instead of evicting one, leaving only itself.
  ASSERT_TRUE(history::prepare_cached(*database, text(64)).has_value());
  ASSERT_EQ(database->statements().statements.size(), 1u);
  EXPECT_TRUE(database->statements().statements.contains(text(64)));
}

TEST_F(StatementCacheTest, TextWithoutStatementFailsAndLeavesCacheUnchanged) {
  ASSERT_TRUE(history::prepare_cached(*database, "SELECT 1").has_value());
  // A text holding only a comment compiles to no statement and fails with SQLite's message. Like
  // the bad table, it adds nothing to the cache.
  auto blank = history::prepare_cached(*database, "  -- nothing");
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error(), "not an error");  // SQLite's current message
  auto wrong = history::prepare_cached(*database, "SELECT nope FROM nowhere");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), "no such table: nowhere");
  EXPECT_EQ(database->statements().statements.size(), 1u);
}

TEST_F(StatementCacheTest, OnlyTheFirstStatementIsCompiled) {
  history_test::exec(database->connection(), "CREATE TABLE t(x)");
  // Only the SELECT runs. The INSERT after the semicolon is neither compiled nor run, which the
  // empty table on the next line confirms.
  EXPECT_TRUE(rows("SELECT 1, 'a', 0.0, NULL; INSERT INTO t VALUES (1)").size() == 1);
  EXPECT_TRUE(rows("SELECT x, '', 0.0, NULL FROM t").empty());
}

TEST_F(StatementCacheTest, ParametersBindInOrderAndStatementsStayIdle) {
  const SqlParam params[] = {Int{-7}, Text{"caf\u00E9"}, Text{"app"}};
  const auto entries = rows("SELECT ?1, ?2, 1.5, ?3", params);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (HistoryEntry{-7, "caf\u00E9", 1.5, "app"}));
  sqlite3_stmt* statement = database->statements().statements.begin()->second.get();
  // The statement is reset after the run, so it does not stay busy holding a read open.
  EXPECT_FALSE(sqlite3_stmt_busy(statement));
  // Bindings are cleared: a run without parameters sees NULLs.
  const auto cleared = rows("SELECT ?1, ?2, 1.5, ?3");
  // With bindings cleared, a NULL id reads as 0, NULL text as "", and NULL app as nullopt.
  EXPECT_EQ(cleared[0], (HistoryEntry{0, "", 1.5, std::nullopt}));
}

TEST_F(StatementCacheTest, ReadEntryRowRules) {
  const struct {
    const char* name;
    const char* sql;
    HistoryEntry entry;
  } cases[] = {
      {"zero byte cuts the text",
       "SELECT 1, CAST(x'61620063' AS TEXT), 0.5, CAST(x'7800' AS TEXT)",
       {1, "ab", 0.5, "x"}},
      {"bytes that are not UTF-8",
       "SELECT 2, CAST(x'61FF62' AS TEXT), 0, CAST(x'C3' AS TEXT)",
       {2, "a\uFFFDb", 0, "\uFFFD"}},
      {"NULL text is empty, NULL app is none", "SELECT 3, NULL, 0, NULL", {3, "", 0, std::nullopt}},
      {"empty app is an empty application", "SELECT 4, 'x', 0, ''", {4, "x", 0, ""}},
      {"numbers read as text", "SELECT 5, 12, 3, 4.5", {5, "12", 3, "4.5"}},
  };
  for (const auto& c : cases) {
    const auto entries = rows(c.sql);
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0], c.entry) << c.name;
  }
}

TEST_F(StatementCacheTest, QueryIdsGivesFirstColumnInRowOrder) {
  auto ids = history::query_ids(*database, "SELECT value FROM json_each('[5, -3, 9223372036854775807]')", {});
  ASSERT_TRUE(ids.has_value()) << ids.error();
  EXPECT_EQ(*ids, (std::vector<std::int64_t>{5, -3, 9223372036854775807}));

  const SqlParam too_many[] = {Int{1}, Int{2}};
  // Two parameters for one placeholder fail on binding index 2 with SQLite's range message.
  auto failed = history::query_ids(*database, "SELECT ?", too_many);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "column index out of range");
}

TEST(StatementCacheBusy, BusyQueryFailsWithSqliteMessageAndRunsCleanAfterwards) {
  test_support::TempFolder folder;
  const auto path = folder.path() / "rollback.sqlite";
  auto opened = history::open_connection(path, false);
  ASSERT_TRUE(opened.has_value());
  history::Database database(std::move(*opened));
  history_test::exec(database.connection(), "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2)");
  const std::string_view sql = "SELECT x FROM t ORDER BY x";
  ASSERT_EQ(*history::query_ids(database, sql, {}), (std::vector<std::int64_t>{1, 2}));

  // In a rollback journal an exclusive writer keeps every reader out.
  auto other = history::open_connection(path, false);
  // BEGIN EXCLUSIVE takes the exclusive lock at once, so the reader cannot get even a shared lock.
  history_test::exec(other->get(), "BEGIN EXCLUSIVE; INSERT INTO t VALUES (3)");
  const auto started = std::chrono::steady_clock::now();
  auto busy = history::query_ids(database, sql, {});
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error(), "database is locked");
  // The query keeps retrying for at least 1.9 seconds before it gives up.
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  // The statement is reset even when the query fails, so it does not keep the database open for
  // reading.
  EXPECT_FALSE(sqlite3_stmt_busy(database.statements().statements.begin()->second.get()));

  history_test::exec(other->get(), "COMMIT");
  ASSERT_EQ(*history::query_ids(database, sql, {}), (std::vector<std::int64_t>{1, 2, 3}));
  // After the lock is released, the same cached statement runs again and sees the committed row.
  EXPECT_EQ(database.statements().statements.size(), 1u);
}

}  // namespace
