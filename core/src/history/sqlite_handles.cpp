#include "core/src/history/sqlite_handles.h"

#include <sqlite3.h>

namespace history {

void CloseConnection::operator()(sqlite3* connection) const noexcept {
  sqlite3_close(connection);
}

void FinalizeStatement::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

}  // namespace history
