// The prepared statements of one connection, kept for reuse.
//
// Invariants (asserted in debug builds): every statement in the cache is idle
// (reset, bindings cleared) whenever no query is running; all of them belong
// to the connection of the Database that holds the cache; the cache never
// holds more than kCapacity of them. It is emptied whole, never trimmed entry
// by entry.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/src/history/sqlite_handles.h"

namespace history {

class Database;

struct SqlTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Prepared statements keyed by their SQL text (byte for byte).
struct StatementCache {
  static constexpr std::size_t kCapacity = 64;
  std::unordered_map<std::string, Statement, SqlTextHash, std::equal_to<>> statements;
};

// Finalizes every statement; the cache is empty afterwards.
void finalize_all(StatementCache& cache);

// The statement for `sql` on the database's connection, compiled now (once, as
// long-lived) if its cache does not hold it yet. A full cache is emptied
// before a new text is compiled. Only the first statement of `sql` is
// compiled; a text without one fails.
std::expected<sqlite3_stmt*, std::string> prepare_cached(Database& database, std::string_view sql);

}  // namespace history
