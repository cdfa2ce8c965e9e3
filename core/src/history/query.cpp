/*
 * Runs SQL through the database's statement cache and turns the rows into entries or ids.
 * run_query prepares the statement, binds the parameters and steps it, handing each row to a
 * callback. An IdleOnExit guard resets the statement on every exit, so the next call can reuse the
 * cached statement. query_rows reads each row with read_entry_row, and query_ids collects the
 * first column.
 */
#include "core/src/history/query.h"

#include <sqlite3.h>

#include <cassert>

#include "core/src/history/connection.h"
#include "text/utf8.h"

namespace history {

namespace {

// SQLite's bytes for a text column, up to the first zero byte, as UTF-8.
std::string column_text(const unsigned char* text, int byte_count) {
  return utf8::decode_lossy_before_nul(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(byte_count)));
}

// Leaves the statement idle (reset, bindings cleared) when it goes.
struct IdleOnExit {
  sqlite3_stmt* statement;
  ~IdleOnExit() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    assert(!sqlite3_stmt_busy(statement) && "cached statement left idle");
  }
};

// Binds, steps and resets; `on_row` reads the statement standing on each row.
template <typename OnRow>
std::expected<void, std::string> run_query(Database& database, std::string_view sql,
                                           std::span<const SqlParam> params, OnRow&& on_row) {
  auto prepared = prepare_cached(database, sql);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  sqlite3_stmt* statement = *prepared;
  // The owning connection's last error is what explains a failed bind or step.
  sqlite3* owner = sqlite3_db_handle(statement);
  // The guard is made right after preparing, so every return below, a bind failure included,
  // leaves the cached statement reset and unbound.
  IdleOnExit idle{statement};

  // SQLite numbers its parameters from 1.
  int position = 1;
  for (const SqlParam& param : params) {
    const int bound = std::visit(
        [&](const auto& value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Text>) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the borrowed view need only live
            // through this call.
            return sqlite3_bind_text64(statement, position, value.value.data(), value.value.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
          } else {
            return sqlite3_bind_int64(statement, position, value.value);
          }
        },
        param);
    if (bound != SQLITE_OK) return std::unexpected(sqlite_error_text(owner));
    ++position;
  }

  while (true) {
    const int stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
      // on_row runs while the statement stands on the row, so column reads inside it see that row.
      on_row(statement);
    } else if (stepped == SQLITE_DONE) {
      return {};
    } else {
      // Read before the reset, which may change the message.
      return std::unexpected(sqlite_error_text(owner));
    }
  }
}

}  // namespace

HistoryEntry read_entry_row(sqlite3_stmt* statement) {
  HistoryEntry entry;
  entry.id = sqlite3_column_int64(statement, 0);
  // A null pointer, which SQLite gives for NULL, leaves text empty.
  if (const unsigned char* text = sqlite3_column_text(statement, 1)) {
    entry.text = column_text(text, sqlite3_column_bytes(statement, 1));
  }
  entry.at = sqlite3_column_double(statement, 2);
  if (const unsigned char* app = sqlite3_column_text(statement, 3)) {
    entry.app = column_text(app, sqlite3_column_bytes(statement, 3));
  } else if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
    entry.app = std::string();
  }
  return entry;
}

std::expected<void, std::string> query_rows(Database& database, std::string_view sql,
                                            std::span<const SqlParam> params,
                                            const std::function<void(HistoryEntry&&)>& on_row) {
  return run_query(database, sql, params,
                   [&](sqlite3_stmt* statement) { on_row(read_entry_row(statement)); });
}

// The ids are gathered in a local vector, so none of them reach the caller when the query fails
// partway.
std::expected<std::vector<std::int64_t>, std::string> query_ids(Database& database, std::string_view sql,
                                                                std::span<const SqlParam> params) {
  std::vector<std::int64_t> ids;
  auto ran = run_query(database, sql, params,
                       [&](sqlite3_stmt* statement) { ids.push_back(sqlite3_column_int64(statement, 0)); });
  if (!ran) return std::unexpected(std::move(ran.error()));
  return ids;
}

}  // namespace history
