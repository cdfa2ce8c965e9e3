#include "core/src/history/sqlite_handles.h"

#include <sqlite3.h>

#include <cassert>

namespace history {

void CloseConnection::operator()(sqlite3* connection) const noexcept {
  // sqlite3_close refuses (and leaves the connection open) while a statement
  // of it is still there.
  [[maybe_unused]] const int closed = sqlite3_close(connection);
  assert(closed == SQLITE_OK && "every statement finalized before its connection");
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

}  // namespace history
