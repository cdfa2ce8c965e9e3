#include "core/src/history/clear_history.h"

#include "core/src/history/connection.h"
#include "core/src/history/scripts.h"
#include "core/src/history/transaction.h"

namespace history {

inline constexpr std::string_view kDropScript =
    "DROP TABLE IF EXISTS dictations_fts; DROP TABLE IF EXISTS dictations;";
inline constexpr std::string_view kCompactScript = "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);";

std::expected<void, std::string> clear_history(History& history) {
  if (database_file_missing(history.path)) return {};
  std::lock_guard guard(history.lock);
  if (auto opened = ensure_open(history); !opened) return opened;
  // Cached statements would keep the dropped tables' schema and block VACUUM.
  finalize_all(*history.stmts);
  // The core writes at any moment: it must see the old tables or the new ones,
  // never a table without its index (its trigger would then fail every insert).
  auto emptied = run_in_transaction(history.conn.get(), [&]() -> std::expected<void, std::string> {
    if (auto dropped = run_script(history.conn.get(), kDropScript); !dropped) return dropped;
    return run_script(history.conn.get(), kSchemaScript);
  });
  if (!emptied) return emptied;
  // VACUUM cannot run inside a transaction; the data is gone already.
  return run_script(history.conn.get(), kCompactScript);
}

}  // namespace history
