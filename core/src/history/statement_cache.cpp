/*
 * Gives out the prepared statements of a Database's connection, compiling each SQL text once and
 * keeping it in its StatementCache; the returned pointers stay owned by the cache and are valid
 * only until finalize_all empties it.
 */
#include "core/src/history/statement_cache.h"

#include <sqlite3.h>

#include <cassert>

#include "core/src/history/connection.h"
#include "core/src/history/database.h"

namespace history {

void finalize_all(StatementCache& cache) {
  cache.statements.clear();
}

std::expected<sqlite3_stmt*, std::string> prepare_cached(Database& database, std::string_view sql) {
  StatementCache& cache = database.statements();
  sqlite3* connection = database.connection();
  auto found = cache.statements.find(sql);
  if (found != cache.statements.end()) {
    assert(sqlite3_db_handle(found->second.get()) == connection && "statement of this connection");
    assert(!sqlite3_stmt_busy(found->second.get()) && "cached statement idle");
    return found->second.get();
  }
  // Emptying before the insert keeps the size at most kCapacity: with 64 held, a new text leaves
  // the cache holding just that one.
  if (cache.statements.size() >= StatementCache::kCapacity) finalize_all(cache);

  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  // Owned before the check so that whatever was prepared gets finalized; SQLite answers SQLITE_OK
  // with no statement for a text that is empty or only a comment, which fails here too.
  Statement statement(raw);
  if (prepared != SQLITE_OK || !statement) return std::unexpected(sqlite_error_text(connection));
  sqlite3_stmt* kept = cache.statements.emplace(std::string(sql), std::move(statement)).first->second.get();
  assert(cache.statements.size() <= StatementCache::kCapacity);
  return kept;
}

}  // namespace history
