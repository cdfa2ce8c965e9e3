#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "core/src/history/history.h"
#include "core/src/history/sqlite_handles.h"
#include "core/src/history/statement_cache.h"

namespace history {

// The read-only handle used for searching and fetching: a second connection to
// the database of a History, open for the reader's whole life.
struct HistoryReader {
  explicit HistoryReader(Connection connection) : conn(std::move(connection)) {}
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;
  // Statements first: SQLite will not close a connection that still has some.
  ~HistoryReader();

  std::mutex lock;
  StatementCache stmts;
  Connection conn;
};

// Outcome of open_reader: an error text, or a reader, which is null when the
// database file does not exist (nothing is then opened or created).
using OpenReaderResult = std::expected<std::unique_ptr<HistoryReader>, std::string>;

// Makes sure the History's database is open (settings and schema applied), then
// opens a read-only connection beside it. The History stays open.
OpenReaderResult open_reader(History& history);

}  // namespace history
