#include "core/src/history/clear_history.h"

#include "core/src/history/connection.h"
#include "core/src/history/scripts.h"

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
  for (std::string_view script : {kDropScript, kSchemaScript, kCompactScript}) {
    if (auto ran = run_script(history.conn.get(), script); !ran) return ran;
  }
  return {};
}

}  // namespace history
