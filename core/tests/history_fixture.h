// A plain SQLite connection that plays the core (which creates and fills the
// database), for real database files in a test_support::TempFolder.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history_store.h"
#include "core/src/history/sqlite_handles.h"
#include "testing/temp_folder.h"

namespace history_test {

inline void exec(sqlite3* connection, std::string_view sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(connection, std::string(sql).c_str(), nullptr, nullptr, &message);
  ASSERT_EQ(result, SQLITE_OK) << (message ? message : "") << " in " << sql;
}

// A read-write connection with nothing run on it, as for a database that an
// older core laid out otherwise.
inline history::Connection plain_connection(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // SQLite takes UTF-8 file names on every platform.
  sqlite3_open_v2(reinterpret_cast<const char*>(path.u8string().c_str()), &raw,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  history::Connection connection(raw);
  sqlite3_busy_timeout(raw, 5000);
  return connection;
}

// A connection as the core keeps one: read-write, WAL, with the schema.
inline history::Connection core_connection(const std::filesystem::path& path) {
  history::Connection connection = plain_connection(path);
  exec(connection.get(), "PRAGMA journal_mode=WAL");
  exec(connection.get(), history::kSchemaScript);
  return connection;
}

inline std::int64_t insert_entry(sqlite3* connection, std::string_view text, double at = 1.7e9,
                                 std::optional<std::string_view> app = std::nullopt,
                                 std::optional<std::int64_t> id = std::nullopt) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(connection, "INSERT INTO dictations(id, at, text, app) VALUES (?, ?, ?, ?)", -1, &raw,
                     nullptr);
  history::Statement statement(raw);
  if (id) sqlite3_bind_int64(raw, 1, *id);
  sqlite3_bind_double(raw, 2, at);
  sqlite3_bind_text(raw, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (app) sqlite3_bind_text(raw, 4, app->data(), static_cast<int>(app->size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(raw), SQLITE_DONE) << sqlite3_errmsg(connection);
  return sqlite3_last_insert_rowid(connection);
}

// The first column of the first row that `pragma` answers, as an integer.
inline std::int64_t pragma_value(sqlite3* connection, const char* pragma) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(connection, pragma, -1, &raw, nullptr);
  history::Statement statement(raw);
  EXPECT_EQ(sqlite3_step(raw), SQLITE_ROW) << pragma << ": " << sqlite3_errmsg(connection);
  return sqlite3_column_int64(raw, 0);
}

template <typename Entries>
std::vector<std::int64_t> ids_of(const Entries& entries) {
  std::vector<std::int64_t> ids;
  ids.reserve(std::size(entries));
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

}  // namespace history_test
