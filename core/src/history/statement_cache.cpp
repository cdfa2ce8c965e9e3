#include "core/src/history/statement_cache.h"

#include <sqlite3.h>

#include "core/src/history/connection.h"

namespace history {

void finalize_all(StatementCache& cache) {
  cache.statements.clear();
}

std::expected<sqlite3_stmt*, std::string> prepare_cached(StatementCache& cache, sqlite3* connection,
                                                         std::string_view sql) {
  auto found = cache.statements.find(sql);
  if (found != cache.statements.end()) return found->second.get();
  if (cache.statements.size() >= StatementCache::kCapacity) finalize_all(cache);

  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement statement(raw);
  if (prepared != SQLITE_OK || !statement) return std::unexpected(sqlite_error_text(connection));
  return cache.statements.emplace(std::string(sql), std::move(statement)).first->second.get();
}

}  // namespace history
