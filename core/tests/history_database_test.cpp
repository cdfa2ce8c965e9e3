/*
 * Checks how the store opens its database file: missing, empty or foreign files, folders that
 * cannot be made, the settings of its two kinds of connection, databases written by the core or by
 * older cores, and the run_script and open_connection helpers beneath it. schema_of and row_count
 * read the file through a connection of their own, so what they see is what is on disk, not what a
 * History handle holds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/src/history/clear_history.h"
#include "core/src/history/connection.h"
#include "core/src/history/history.h"
#include "core/src/history/inspection.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "core/tests/history_fixture.h"

namespace {

using history::History;
using Inspection = history::HistoryInspection;
using history_test::ids_of;
using history_test::pragma_value;
using test_support::TempFolder;

// The schema as it stands in the file, read without running any script.
std::vector<std::string> schema_of(const std::filesystem::path& path) {
  // False opens read-write; the read-only flag is true, as the OpenConnection test shows. The
  // dereference assumes the open succeeds.
  auto connection = std::move(*history::open_connection(path, false));
  sqlite3_stmt* raw = nullptr;
  // Ordering by name fixes the row positions: the index's shadow tables all begin with
  // dictations_fts_, so they sort between dictations_fts and dictations_indexed.
  sqlite3_prepare_v2(connection.get(), "SELECT name || ':' || sql FROM sqlite_master ORDER BY name", -1, &raw,
                     nullptr);
  // Declared after the connection, so it is destroyed first; sqlite3_close refuses a connection
  // whose statements remain.
  history::Statement statement(raw);
  std::vector<std::string> rows;
  // The loop ends on the first result other than a row, so an error ends it just as the end of
  // rows does.
  while (sqlite3_step(raw) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
  return rows;
}

// With no file, reads give empty results, a wipe succeeds and open_reader gives a null reader, all
// without creating the folder or opening the store.
TEST(HistoryDatabase, MissingFileGivesEmptyResultsAndCreatesNothing) {
  TempFolder folder;
  const auto data = folder.path() / "Pell";
  History store(data / "History.sqlite");

  auto entries = history::recent_entries(store, 100);
  ASSERT_TRUE(entries.has_value());
  EXPECT_TRUE(entries->empty());
  EXPECT_TRUE(history::clear_history(store).has_value());
  auto reader = history::open_reader(store);
  ASSERT_TRUE(reader.has_value());
  EXPECT_EQ(*reader, nullptr);

  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(Inspection::is_open(store));
}

TEST(HistoryDatabase, ZeroLengthFileOpensAsEmptyDatabase) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  // A zero-length file is an empty database to SQLite, so the store opens it and writes its schema
  // into it.
  std::ofstream(path).close();
  History store(path);

  auto entries = history::recent_entries(store, 100);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_TRUE(entries->empty());
  EXPECT_TRUE(Inspection::is_open(store));

  const auto schema = schema_of(path);
  ASSERT_EQ(schema.size(), 7u);  // the three objects plus the index's shadow tables
  EXPECT_TRUE(schema[0].starts_with("dictations:CREATE TABLE dictations(id INTEGER PRIMARY KEY"));
  EXPECT_TRUE(schema[1].starts_with("dictations_fts:CREATE VIRTUAL TABLE dictations_fts USING fts5"));
  EXPECT_TRUE(schema[6].starts_with("dictations_indexed:CREATE TRIGGER dictations_indexed AFTER INSERT"));

  // The journal mode is kept in the file, so a separate connection sees the WAL mode the store
  // set.
  auto journal = history_test::core_connection(path);
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(journal.get(), "PRAGMA journal_mode", -1, &raw, nullptr);
  history::Statement statement(raw);
  ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "wal");
}

// Both connections wait out locks for 2000 ms, but only the read-write one gets the durability and
// size settings; the reader keeps the default journal_size_limit of -1 and is read-only.
TEST(HistoryDatabase, OnlyTheReadWriteConnectionRunsTheSettings) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  history_test::core_connection(path);
  History store(path);
  auto reader = history::open_reader(store);
  ASSERT_TRUE(reader.has_value() && *reader) << (reader ? "" : reader.error());

  sqlite3* writing = Inspection::connection(store);
  EXPECT_EQ(pragma_value(writing, "PRAGMA busy_timeout"), 2000);
  EXPECT_EQ(pragma_value(writing, "PRAGMA synchronous"), 2);  // FULL
  EXPECT_EQ(pragma_value(writing, "PRAGMA secure_delete"), 1);
  EXPECT_EQ(pragma_value(writing, "PRAGMA checkpoint_fullfsync"), 1);
  EXPECT_EQ(pragma_value(writing, "PRAGMA journal_size_limit"), 32768);
  EXPECT_EQ(sqlite3_db_readonly(writing, "main"), 0);

  sqlite3* reading = Inspection::connection(**reader);
  EXPECT_EQ(pragma_value(reading, "PRAGMA busy_timeout"), 2000);
  EXPECT_EQ(pragma_value(reading, "PRAGMA journal_size_limit"), -1);
  EXPECT_EQ(sqlite3_db_readonly(reading, "main"), 1);
}

// A database the core made is read as it is: entries come newest first, a NULL app reads as
// nullopt, and the schema is not touched.
TEST(HistoryDatabase, CoreDatabaseIsUsedUnchanged) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  {
    auto core = history_test::core_connection(path);
    history_test::insert_entry(core.get(), "first", 1.0, "Notes");
    history_test::insert_entry(core.get(), "second", 2.0);
  }
  const auto before = schema_of(path);
  History store(path);
  auto entries = history::recent_entries(store, 100);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0], (history::HistoryEntry{2, "second", 2.0, std::nullopt}));
  EXPECT_EQ((*entries)[1], (history::HistoryEntry{1, "first", 1.0, "Notes"}));
  EXPECT_EQ(schema_of(path), before);
}

TEST(HistoryDatabase, NonDatabaseFileFailsAndTheNextCallRetries) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  // 4096 bytes of 'x' carry no SQLite header, so every operation reports SQLite's "file is not a
  // database".
  std::ofstream(path) << std::string(4096, 'x');
  History store(path);

  auto entries = history::recent_entries(store, 100);
  ASSERT_FALSE(entries.has_value());
  EXPECT_EQ(entries.error(), "file is not a database");
  // A failed open keeps neither a connection nor statements, so each later call tries the file
  // again.
  EXPECT_FALSE(Inspection::is_open(store));
  EXPECT_EQ(Inspection::cached_statements(store), 0u);
  auto wiped = history::clear_history(store);
  ASSERT_FALSE(wiped.has_value());
  EXPECT_EQ(wiped.error(), "file is not a database");
  auto reader = history::open_reader(store);
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(reader.error(), "file is not a database");

  // Once the file is usable the same handle opens it.
  std::ofstream(path, std::ios::trunc).close();
  entries = history::recent_entries(store, 100);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_TRUE(Inspection::is_open(store));
}

TEST(HistoryDatabase, FolderThatCannotBeCreatedGivesTheSystemError) {
  TempFolder folder;
  // A plain file stands where a folder must be created, so creating the folders fails and open
  // returns the system's message.
  std::ofstream(folder.path() / "blocker").close();
  History store(folder.path() / "blocker" / "sub" / "History.sqlite");
  auto opened = store.open();
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "Not a directory (os error 20)");
}

// open creates the missing folder and the file beneath it.
TEST(HistoryDatabase, VanishedFolderAndFileAreCreatedAgain) {
  TempFolder folder;
  History store(folder.path() / "gone" / "History.sqlite");
  ASSERT_TRUE(store.open().has_value());
  EXPECT_TRUE(std::filesystem::exists(store.path()));
}

std::int64_t row_count(const std::filesystem::path& path) {
  auto connection = std::move(*history::open_connection(path, false));
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(connection.get(), "SELECT count(*) FROM dictations", -1, &raw, nullptr);
  history::Statement statement(raw);
  EXPECT_EQ(sqlite3_step(raw), SQLITE_ROW) << sqlite3_errmsg(connection.get());
  return sqlite3_column_int64(raw, 0);
}

// A database that an older core made: its own table, rows, no index.
void make_old_database(const std::filesystem::path& path, std::string_view create_table,
                       std::string_view insert_rows) {
  // The older layout also runs in WAL mode, as the core's database does.
  auto old = std::move(*history::open_connection(path, false));
  history_test::exec(old.get(), "PRAGMA journal_mode=WAL");
  history_test::exec(old.get(), create_table);
  history_test::exec(old.get(), insert_rows);
}

// A dictations table lacking a column the store reads is refused: every operation returns one
// message naming all missing columns, comma-separated, and the store stays closed.
TEST(HistoryDatabase, TableWithoutTheUsedColumnsIsLeftAsItIs) {
  const struct {
    const char* table;
    const char* rows;
    const char* insert;  // as the older core inserts
    const char* error;
  } cases[] = {
      {"CREATE TABLE dictations(id INTEGER PRIMARY KEY, at REAL NOT NULL, text TEXT NOT NULL)",
       "INSERT INTO dictations(at, text) VALUES (1, 'old one'), (2, 'old two')",
       "INSERT INTO dictations(at, text) VALUES (3, 'old three')",
       "the history database has another layout: table dictations has no column app"},
      {"CREATE TABLE dictations(id INTEGER PRIMARY KEY, text TEXT)",
       "INSERT INTO dictations(text) VALUES ('old one'), ('old two')",
       "INSERT INTO dictations(text) VALUES ('old three')",
       "the history database has another layout: table dictations has no columns at, app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // Each case gets its own folder, so nothing is left over from the one before.
    TempFolder folder;
    const auto path = folder.path() / "History.sqlite";
    make_old_database(path, c.table, c.rows);
    const auto before = schema_of(path);

    History store(path);
    auto entries = history::recent_entries(store, 100);
    ASSERT_FALSE(entries.has_value());
    EXPECT_EQ(entries.error(), c.error);
    auto reader = history::open_reader(store);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error(), c.error);
    auto wiped = history::clear_history(store);
    ASSERT_FALSE(wiped.has_value());
    EXPECT_EQ(wiped.error(), c.error);
    EXPECT_FALSE(Inspection::is_open(store));

    // Nothing was added, nothing dropped, and the older core goes on inserting.
    EXPECT_EQ(schema_of(path), before);
    EXPECT_EQ(row_count(path), 2);
    auto old = std::move(*history::open_connection(path, false));
    history_test::exec(old.get(), c.insert);
    EXPECT_EQ(row_count(path), 3);
  }
}

// Identifiers are matched without regard to case, and a missing extra column is no obstacle.
// Opening a reader creates the index and fills it from the stored rows; "notes" matching row 1
// shows the app column is searched as well.
TEST(HistoryDatabase, OldEntriesAreIndexedWhenTheIndexIsCreated) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  // Names in another case and no `bundle`: what the store reads is all there.
  make_old_database(
      path, "CREATE TABLE dictations(ID INTEGER PRIMARY KEY, At REAL NOT NULL, Text TEXT, App TEXT)",
      "INSERT INTO dictations VALUES (1, 1, 'apple pie', 'Notes'), (2, 2, 'banana bread', NULL), "
      "(3, 3, 'apple cake', 'Mail')");

  History store(path);
  auto reader = history::open_reader(store);
  ASSERT_TRUE(reader.has_value() && *reader) << (reader ? "" : reader.error());
  EXPECT_EQ(history::search_ids(**reader, "apple"), (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(history::search_ids(**reader, "notes"), std::vector<std::int64_t>{1});
  EXPECT_EQ(history::search_ids(**reader, "bread"), std::vector<std::int64_t>{2});
  EXPECT_EQ(ids_of(*history::recent_entries(store, 100)), (std::vector<std::int64_t>{3, 2, 1}));

  // New entries come in through the trigger, and the index is filled only once.
  auto core = history_test::core_connection(path);
  // This row arrives after the index exists, so only the trigger can put it there.
  const auto id = history_test::insert_entry(core.get(), "apple tart");
  History again(path);
  // A new History handle sees each id once, in newest-first order.
  auto second = std::move(*history::open_reader(again));
  EXPECT_EQ(history::search_ids(*second, "apple"), (std::vector<std::int64_t>{id, 3, 1}));
}

// run_script runs its statements in order and stops at the first failure with SQLite's message;
// rows returned by a statement count as success, and empty or comment-only text runs nothing.
TEST(RunScript, RowsCountAsSuccessAndEarlierStatementsStay) {
  auto connection = history::open_connection(":memory:", false);
  ASSERT_TRUE(connection.has_value()) << connection.error();
  EXPECT_TRUE(
      history::run_script(connection->get(), "PRAGMA journal_mode; SELECT 1, 2; -- trailing").has_value());
  EXPECT_TRUE(history::run_script(connection->get(), "").has_value());
  EXPECT_TRUE(history::run_script(connection->get(), "  /* only a comment */ ").has_value());

  auto failed =
      history::run_script(connection->get(), "CREATE TABLE a(x); CREATE TABLE a(x); CREATE TABLE b(x);");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "table a already exists");
  // Table a exists from the first statement, while b does not, because the script stopped at the
  // second.
  EXPECT_TRUE(history::run_script(connection->get(), "SELECT x FROM a").has_value());
  EXPECT_EQ(history::run_script(connection->get(), "SELECT x FROM b").error(), "no such table: b");
  EXPECT_EQ(history::run_script(connection->get(), "SELEC 1").error(), "near \"SELEC\": syntax error");
}

// A read-only open of a missing file fails with SQLite's message and creates nothing.
TEST(OpenConnection, ReadOnlyDoesNotCreateAndReportsSqliteMessage) {
  TempFolder folder;
  auto connection = history::open_connection(folder.path() / "none.sqlite", true);
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error(), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "none.sqlite"));
}

// POSIX file names: any bytes, and ':' and '?' among them (a Windows file name
// holds neither, and the system reads its narrow names in its own code page).
#if !defined(_WIN32)
TEST(OpenConnection, RefusesPathsThatAreNotUnicode) {
  // The byte 0xFF cannot occur in UTF-8, so the name is refused.
  auto connection = history::open_connection("/tmp/\xFF.sqlite", false);
  ASSERT_FALSE(connection.has_value());
}

// The name, with "file:" and "?mode=ro" in it, is taken as a plain file name: read-only mode is
// not applied, so CREATE succeeds and the file exists under exactly that name.
TEST(OpenConnection, IsNeverUriNamed) {
  TempFolder folder;
  const auto path = folder.path() / "file:x.sqlite?mode=ro";
  auto connection = history::open_connection(path, false);
  ASSERT_TRUE(connection.has_value()) << connection.error();
  EXPECT_TRUE(history::run_script(connection->get(), "CREATE TABLE t(x)").has_value());
  EXPECT_TRUE(std::filesystem::exists(path));

  // A relative name that begins with "file:" is what SQLite could take for a URI.
  const auto previous = std::filesystem::current_path();
  // The relative form needs the working folder changed; `created` is worked out before it is
  // restored.
  std::filesystem::current_path(folder.path());
  auto relative = history::open_connection("file:y.sqlite?mode=ro", false);
  const bool created = relative && history::run_script(relative->get(), "CREATE TABLE t(x)").has_value();
  // Assigning an error destroys the held connection, closing it before the working folder is
  // restored.
  relative = std::unexpected("closed");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(created);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "file:y.sqlite?mode=ro"));
  // No y.sqlite means the "file:" prefix was kept as part of the name rather than read as a URI
  // scheme.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "y.sqlite"));
}
#endif

}  // namespace
