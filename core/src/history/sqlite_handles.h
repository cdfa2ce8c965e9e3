// Owners of SQLite's handles: a connection is closed and a statement finalized
// exactly once, when its owner goes.
#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

struct CloseConnection {
  void operator()(sqlite3* connection) const noexcept;
};

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept;
};

// sqlite3_close refuses a connection that still has statements, so every
// Statement of a connection must be gone before its Connection is.
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

}  // namespace history
