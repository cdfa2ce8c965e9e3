#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/src/history/sqlite_handles.h"
#include "core/src/history/statement_cache.h"

namespace history {

// The read-write handle on one history database file. It opens the database
// on first use and keeps it open until it is destroyed. `lock` is held for the
// whole of every operation; `stmts` and `conn` are absent together (closed)
// or present together (open).
struct History {
  explicit History(std::filesystem::path database_path) : path(std::move(database_path)) {}
  History(const History&) = delete;
  History& operator=(const History&) = delete;
  // Statements first: SQLite will not close a connection that still has some.
  ~History();

  std::filesystem::path path;
  std::mutex lock;
  std::optional<StatementCache> stmts;
  Connection conn;
};

// True when the file system cannot tell the metadata of `path` (above all,
// when it does not exist): the store's operations then do nothing at all.
bool database_file_missing(const std::filesystem::path& path);

// The read-write connection for `history.path` with the settings script and
// the schema applied (see apply_schema: a table of another layout is an
// error); creates the folder and an empty file when they are missing.
std::expected<Connection, std::string> open_history_db(const History& history);

// Opens the database unless it is open. The caller holds `history.lock`. After
// a failure the handle stays closed, so the next operation tries again.
std::expected<void, std::string> ensure_open(History& history);

}  // namespace history
