#include "core/src/history/schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/history_store.h"
#include "core/src/history/connection.h"
#include "core/src/history/transaction.h"

namespace history {

namespace {

// The columns of `dictations` that the trigger and the queries read.
constexpr std::string_view kUsedColumns[] = {"id", "at", "text", "app"};

constexpr std::string_view kObjectsSql =
    "SELECT name FROM sqlite_master WHERE name IN ('dictations', 'dictations_fts', 'dictations_indexed')";
// Column names compare without case in SQL, and so here.
constexpr std::string_view kColumnsSql = "SELECT lower(name) FROM pragma_table_info('dictations')";
// Reads the whole content table into an external-content index.
constexpr std::string_view kFillIndexScript =
    "INSERT INTO dictations_fts(dictations_fts) VALUES ('rebuild');";

struct SchemaObjects {
  std::vector<std::string> names;    // those of the three schema objects that exist
  std::vector<std::string> columns;  // of `dictations`, lower case; none without the table

  bool has(std::string_view name) const { return std::ranges::find(names, name) != names.end(); }
};

std::expected<SchemaObjects, std::string> read_schema(sqlite3* connection) {
  SchemaObjects objects;
  auto names = texts_of(connection, kObjectsSql);
  if (!names) return std::unexpected(std::move(names.error()));
  objects.names = std::move(*names);
  auto columns = texts_of(connection, kColumnsSql);
  if (!columns) return std::unexpected(std::move(columns.error()));
  objects.columns = std::move(*columns);
  return objects;
}

std::expected<void, std::string> check_layout(const SchemaObjects& objects) {
  if (!objects.has("dictations")) return {};
  std::string missing;
  int count = 0;
  for (std::string_view column : kUsedColumns) {
    if (std::ranges::find(objects.columns, column) != objects.columns.end()) continue;
    if (count++ > 0) missing += ", ";
    missing += column;
  }
  if (count == 0) return {};
  return std::unexpected("the history database has another layout: table dictations has no column" +
                         std::string(count > 1 ? "s " : " ") + missing);
}

}  // namespace

std::expected<void, std::string> apply_schema(sqlite3* connection) {
  auto found = read_schema(connection);
  if (!found) return std::unexpected(std::move(found.error()));
  if (auto fits = check_layout(*found); !fits) return fits;
  if (found->names.size() == 3) return run_script(connection, kSchemaScript);  // finds everything there

  return run_in_transaction(connection, [&]() -> std::expected<void, std::string> {
    // Read again under the write lock: the core may have made the tables meanwhile.
    auto objects = read_schema(connection);
    if (!objects) return std::unexpected(std::move(objects.error()));
    if (auto fits = check_layout(*objects); !fits) return fits;
    if (auto applied = run_script(connection, kSchemaScript); !applied) return applied;
    if (objects->has("dictations") && !objects->has("dictations_fts")) {
      return run_script(connection, kFillIndexScript);
    }
    return {};
  });
}

}  // namespace history
