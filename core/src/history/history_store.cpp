// The operations of core/history_store.h, each on a handle of its own that is
// gone, with the reader it opened, when the call returns.
#include "core/history_store.h"

#include "core/src/history/clear_history.h"
#include "core/src/history/fetch.h"
#include "core/src/history/history.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"

namespace history {

std::expected<std::vector<HistoryEntry>, std::string> recent_entries(const std::filesystem::path& database,
                                                                     std::uint64_t limit) {
  // This handle is made for this call only and closes its database when the function returns.
  History history(database);
  return recent_entries(history, limit);
}

std::vector<HistoryEntry> newest_matches(const std::filesystem::path& database, std::string_view search_text,
                                         std::size_t limit) {
  History history(database);
  auto reader = open_reader(history);
  // A missing file gives a null reader, and a reader that failed to open is answered the same way:
  // no matches.
  if (!reader || !*reader) return {};
  // search_ids gives ids largest first, so the cut below keeps the newest: with limit 2, the ids
  // {9, 7, 4} become {9, 7}.
  std::vector<std::int64_t> ids = search_ids(**reader, search_text);
  // Only the entries that are answered are fetched.
  if (ids.size() > limit) ids.resize(limit);
  return fetch_entries(**reader, ids);
}

std::expected<EntryLookup, std::string> look_up_entry(const std::filesystem::path& database,
                                                      std::int64_t id) {
  History history(database);
  auto reader = open_reader(history);
  if (!reader) return std::unexpected(std::move(reader.error()));
  // A null reader means the file is missing; it is reported with a value-initialized lookup,
  // unlike the two results below, which set database_exists.
  if (!*reader) return EntryLookup{};
  // This one-element array goes to fetch_entries as its span of ids.
  const std::int64_t ids[] = {id};
  std::vector<HistoryEntry> found = fetch_entries(**reader, ids);
  // An id that matches no row comes back as an empty list.
  if (found.empty()) return EntryLookup{.database_exists = true, .entry = std::nullopt};
  return EntryLookup{.database_exists = true, .entry = std::move(found.front())};
}

std::expected<void, std::string> clear_history(const std::filesystem::path& database) {
  History history(database);
  return clear_history(history);
}

}  // namespace history
