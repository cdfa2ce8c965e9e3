/*
 * Fetches history rows for a list of ids with one IN query whose placeholders are bound to the ids
 * in list order. A strictly ordered list is read back directly, using a suffix chosen by
 * direction. Any other list is gathered into a map by id and then rebuilt in the list's order. Ids
 * with no row are skipped, and a failing query yields an empty vector with its error dropped.
 */
#include "core/src/history/fetch.h"

#include "core/src/history/fetch_steps.h"
#include "core/src/history/query.h"

namespace history {

namespace {

// There is one Int per id, in list order, matching the placeholders of fetch_sql.
std::vector<SqlParam> id_params(std::span<const std::int64_t> ids) {
  std::vector<SqlParam> params;
  params.reserve(ids.size());
  for (std::int64_t id : ids) params.push_back(Int{id});
  return params;
}

// Strictly falling or strictly rising; one id counts as sorted.
bool strictly_sorted(std::span<const std::int64_t> ids) {
  // Both flags start true, so zero or one id counts as sorted. [5, 3, 3] fails both tests.
  bool falling = true, rising = true;
  for (std::size_t i = 1; i < ids.size(); ++i) {
    falling = falling && ids[i - 1] > ids[i];
    rising = rising && ids[i - 1] < ids[i];
  }
  return falling || rising;
}

}  // namespace

std::string fetch_sql(std::size_t id_count, std::string_view order_suffix) {
  std::string sql = "SELECT id, text, at, app FROM dictations WHERE id IN (";
  sql.reserve(sql.size() + 2 * id_count + order_suffix.size() + 1);
  // For 3 ids this yields "... IN (?,?,?)" followed by the suffix. The reserve counts two bytes
  // per id.
  for (std::size_t i = 0; i < id_count; ++i) {
    if (i > 0) sql += ',';
    sql += '?';
  }
  sql += ')';
  sql += order_suffix;
  return sql;
}

std::expected<std::unordered_map<std::int64_t, HistoryEntry>, std::string> fetch_reordered(
    HistoryReader& reader, std::span<const std::int64_t> ids) {
  std::unordered_map<std::int64_t, HistoryEntry> entries;
  entries.reserve(ids.size());
  const std::vector<SqlParam> params = id_params(ids);
  auto ran = reader.with_database([&](Database& database) {
    return query_rows(database, fetch_sql(ids.size(), ""), params,
                      [&](HistoryEntry&& entry) { entries.try_emplace(entry.id, std::move(entry)); });
  });
  if (!ran) return std::unexpected(std::move(ran.error()));
  return entries;
}

std::vector<HistoryEntry> fetch_entries(HistoryReader& reader, std::span<const std::int64_t> ids) {
  std::vector<HistoryEntry> result;
  if (ids.empty()) return result;

  if (strictly_sorted(ids)) {
    // Rows arrive in the list's order, so no map is needed.
    const std::string_view suffix = ids.front() > ids.back() ? kFallingOrder : kRisingOrder;
    const std::vector<SqlParam> params = id_params(ids);
    result.reserve(ids.size());
    auto ran = reader.with_database([&](Database& database) {
      return query_rows(database, fetch_sql(ids.size(), suffix), params,
                        [&](HistoryEntry&& entry) { result.push_back(std::move(entry)); });
    });
    // A failure discards any rows already gathered.
    if (!ran) return {};
    return result;
  }

  auto by_id = fetch_reordered(reader, ids);
  if (!by_id) return result;
  for (std::int64_t id : ids) {
    // An id that appears twice in the list gets its own copy of the entry each time.
    if (auto found = by_id->find(id); found != by_id->end()) result.push_back(found->second);
  }
  return result;
}

}  // namespace history
