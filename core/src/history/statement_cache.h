#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/src/history/sqlite_handles.h"

namespace history {

struct SqlTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// Prepared statements of one connection, keyed by their SQL text (byte for
// byte). Invariant: every statement in it is idle (reset, bindings cleared)
// whenever no query is running, and all of them belong to the one connection
// that prepared them. Emptied whole, never trimmed entry by entry.
struct StatementCache {
  static constexpr std::size_t kCapacity = 64;
  std::unordered_map<std::string, Statement, SqlTextHash, std::equal_to<>> statements;
};

// Finalizes every statement; the cache is empty afterwards. Must run before the
// cache's connection is closed.
void finalize_all(StatementCache& cache);

// The statement for `sql`, compiled now (once, as long-lived) if the cache does
// not hold it yet. A full cache is emptied before a new text is compiled. Only
// the first statement of `sql` is compiled; a text without one fails.
std::expected<sqlite3_stmt*, std::string> prepare_cached(StatementCache& cache, sqlite3* connection,
                                                         std::string_view sql);

}  // namespace history
