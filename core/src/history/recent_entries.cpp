/*
 * Reads the newest entries, largest id first, through the History's read-write connection.
 */
#include "core/src/history/recent_entries.h"

#include <limits>

#include "core/src/history/query.h"

namespace history {

inline constexpr std::string_view kRecentEntriesSql =
    "SELECT id, text, at, app FROM dictations ORDER BY id DESC LIMIT ?";

std::expected<std::vector<HistoryEntry>, std::string> recent_entries(History& history, std::uint64_t limit) {
  // The check runs before with_database, which would create the file.
  if (database_file_missing(history.path())) return std::vector<HistoryEntry>{};
  // The limit is bound as a signed integer; a count beyond that range asks for every row anyway.
  constexpr auto kMaxLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // For example, a limit of 2^64 - 1 is bound as 2^63 - 1.
  const SqlParam params[] = {Int{static_cast<std::int64_t>(limit > kMaxLimit ? kMaxLimit : limit)}};
  std::vector<HistoryEntry> entries;
  // Reserving only for small limits keeps a huge limit from allocating up front.
  if (limit <= 1000) entries.reserve(limit);
  auto ran = history.with_database([&](Database& database) {
    return query_rows(database, kRecentEntriesSql, params,
                      [&](HistoryEntry&& entry) { entries.push_back(std::move(entry)); });
  });
  // When the query fails, the entries already read are dropped.
  if (!ran) return std::unexpected(std::move(ran.error()));
  return entries;
}

}  // namespace history
