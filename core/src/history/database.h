// One open SQLite connection and the prepared statements of it, kept as one
// value: there is no connection without its cache nor a cache without its
// connection, and the statements are finalized before the connection closes
// (sqlite3_close refuses a connection that still has some).
#pragma once

#include <cassert>

#include "core/src/history/sqlite_handles.h"
#include "core/src/history/statement_cache.h"

namespace history {

class Database {
 public:
  explicit Database(Connection connection) : conn_(std::move(connection)) {
    assert(conn_ && "opened connection");
  }
  Database(Database&&) noexcept = default;
  // Assigning would close this connection while its statements still stand.
  Database& operator=(Database&&) = delete;

  sqlite3* connection() const noexcept {
    assert(conn_ && "used after a move");
    return conn_.get();
  }
  StatementCache& statements() noexcept { return stmts_; }
  const StatementCache& statements() const noexcept { return stmts_; }

 private:
  // Members go in reverse order: the statements before the connection.
  Connection conn_;
  StatementCache stmts_;
};

}  // namespace history
