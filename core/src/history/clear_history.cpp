#include "core/src/history/clear_history.h"

#include "core/history_store.h"
#include "core/src/history/connection.h"
#include "core/src/history/transaction.h"

namespace history {

inline constexpr std::string_view kDropScript =
    "DROP TABLE IF EXISTS dictations_fts; DROP TABLE IF EXISTS dictations;";
inline constexpr std::string_view kCompactScript = "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);";

std::expected<void, std::string> clear_history(History& history) {
  if (database_file_missing(history.path())) return {};
  return history.with_database([](Database& database) -> std::expected<void, std::string> {
    sqlite3* connection = database.connection();
    // Cached statements would keep the dropped tables' schema and block VACUUM.
    finalize_all(database.statements());
    // The core writes at any moment: it must see the old tables or the new ones,
    // never a table without its index (its trigger would then fail every insert).
    auto emptied = run_in_transaction(connection, [&]() -> std::expected<void, std::string> {
      if (auto dropped = run_script(connection, kDropScript); !dropped) return dropped;
      return run_script(connection, kSchemaScript);
    });
    if (!emptied) return emptied;
    // VACUUM cannot run inside a transaction; the data is gone already.
    return run_script(connection, kCompactScript);
  });
}

}  // namespace history
