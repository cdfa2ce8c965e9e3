#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/history_store.h"
#include "core/src/history/database.h"

namespace history {

// A query parameter. Text is borrowed only for the call: SQLite copies it when
// it is bound.
struct Text {
  std::string_view value;
};
struct Int {
  std::int64_t value;
};
using SqlParam = std::variant<Text, Int>;

// Runs `sql` through the database's statement cache with `params` bound to positions 1..n and hands
// every row, read as an entry (columns id, text, at, app), to `on_row` in row
// order. On failure the entries already handed over stay with the caller. The
// statement is left idle in the cache whatever happens.
std::expected<void, std::string> query_rows(Database& database, std::string_view sql,
                                            std::span<const SqlParam> params,
                                            const std::function<void(HistoryEntry&&)>& on_row);

// The first column of every row, in row order; nothing on failure.
std::expected<std::vector<std::int64_t>, std::string> query_ids(Database& database, std::string_view sql,
                                                                std::span<const SqlParam> params);

// The entry of the row that `statement` stands on.
HistoryEntry read_entry_row(sqlite3_stmt* statement);

}  // namespace history
