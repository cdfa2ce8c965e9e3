#include "core/src/history/clear_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/history_store.h"
#include "core/src/history/connection.h"
#include "core/src/history/transaction.h"

namespace history {

namespace {

inline constexpr std::string_view kDropScript =
    "DROP TABLE IF EXISTS dictations_fts; DROP TABLE IF EXISTS dictations;";
inline constexpr std::string_view kVacuumScript = "VACUUM;";
inline constexpr std::string_view kTruncateLogSql = "PRAGMA wal_checkpoint(TRUNCATE);";
// Between tries of a checkpoint that was turned away at once (another
// connection's checkpoint running): SQLite's busy handler does not wait then.
inline constexpr std::chrono::milliseconds kCheckpointRetryPause{10};

// Gives the connection its own busy timeout back when it goes.
struct BusyTimeoutRestored {
  sqlite3* connection;
  ~BusyTimeoutRestored() { sqlite3_busy_timeout(connection, kBusyTimeoutMilliseconds); }
};

// One try of the checkpoint: whether it copied the whole log into the
// database file and truncated it. Held up by another connection, it still
// answers a row, whose first column is then 1 (busy) in place of 0.
std::expected<bool, std::string> try_truncate_log(sqlite3* connection) {
  const auto row = texts_of(connection, kTruncateLogSql);
  if (!row) return std::unexpected(row.error());
  if (row->empty()) return std::unexpected(sqlite_error_text(connection));
  return row->front() == "0";
}

// Until the log is truncated, the pages of the dropped tables are still in
// the files: in the log, and in the database file where a reader's older
// snapshot keeps the checkpoint from writing over them. The checkpoint is
// tried again while it is held up, for the busy time in all; SQLite's busy
// handler waits inside each try (for the readers and the write lock), so each
// try is given only what is left of that time.
std::expected<void, std::string> truncate_log(sqlite3* connection) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
  const BusyTimeoutRestored restored{connection};
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // SQLite's text for a statement whose busy timeout ran out.
    if (left <= std::chrono::milliseconds::zero())
      return std::unexpected(std::string(sqlite3_errstr(SQLITE_BUSY)));
    sqlite3_busy_timeout(connection, static_cast<int>(left.count()));
    auto truncated = try_truncate_log(connection);
    if (!truncated) return std::unexpected(std::move(truncated.error()));
    if (*truncated) return {};
    std::this_thread::sleep_for(std::min<Clock::duration>(kCheckpointRetryPause, deadline - Clock::now()));
  }
}

}  // namespace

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
    // VACUUM cannot run inside a transaction; the rows are gone for later reads already.
    if (auto vacuumed = run_script(connection, kVacuumScript); !vacuumed) return vacuumed;
    return truncate_log(connection);
  });
}

}  // namespace history
