#include "core/src/history/transaction.h"

#include <sqlite3.h>

#include <cassert>

#include "core/src/history/connection.h"

namespace history {

std::expected<void, std::string> run_in_transaction(
    sqlite3* connection, const std::function<std::expected<void, std::string>()>& body) {
  if (auto begun = run_script(connection, "BEGIN IMMEDIATE"); !begun) return begun;
  auto done = body();
  if (done) done = run_script(connection, "COMMIT");
  // Some errors end the transaction themselves; only an open one is rolled back.
  if (!done && !sqlite3_get_autocommit(connection)) (void)run_script(connection, "ROLLBACK");
  assert((!done || sqlite3_get_autocommit(connection)) && "a committed transaction is over");
  return done;
}

}  // namespace history
