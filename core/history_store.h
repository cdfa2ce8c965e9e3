// The history store as the rest of the program sees it: the dictations that
// the core records in one SQLite file, which the window lists, searches,
// copies from and wipes. Each operation opens the file for its own call and
// closes it before it returns; a file that does not exist is never created.
//
// This is the library's one public header: the handles, statements, search
// and fetch under core/src are its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

// One dictation as the store hands it out.
struct HistoryEntry {
  std::int64_t id = 0;             // the row id; a larger id is a newer entry
  std::string text;                // what was dictated; NULL reads as empty
  double at = 0;                   // seconds since 1970-01-01 00:00 UTC
  std::optional<std::string> app;  // the application that received it; none when NULL

  bool operator==(const HistoryEntry&) const = default;
};

// At most `limit` entries, largest id first. No database file: the empty list.
std::expected<std::vector<HistoryEntry>, std::string> recent_entries(const std::filesystem::path& database,
                                                                     std::uint64_t limit);

// The `limit` newest entries that match `search_text` (see search_ids),
// newest first: the matching ids are found on a read-only connection, and the
// entries of the first `limit` of them fetched in that order. Never fails
// visibly: no database file, one that cannot be opened, and a failing search
// or fetch all give the empty list.
std::vector<HistoryEntry> newest_matches(const std::filesystem::path& database, std::string_view search_text,
                                         std::size_t limit);

// What looking up one entry by its id finds.
struct EntryLookup {
  bool database_exists = false;       // false: no database file, nothing opened
  std::optional<HistoryEntry> entry;  // none when no entry has the id, or the fetch failed
};

// The entry `id`, read on a read-only connection; an error text when the
// database cannot be opened.
std::expected<EntryLookup, std::string> look_up_entry(const std::filesystem::path& database, std::int64_t id);

// Empties the database and compacts the file, while the core may still be
// writing to it: drops the index and the table and creates them again, all in
// one transaction (done whole or not at all), then vacuums and truncates the
// write-ahead log. Stops at the first failing step. Until the log is
// truncated the erased text is still in the files, so a truncation that
// another connection holds up past the busy time (a read begun before the
// wipe) fails it with SQLite's busy text, "database is locked", although the
// entries are gone for every later read. No database file: nothing is done,
// and that is success.
std::expected<void, std::string> clear_history(const std::filesystem::path& database);

// The SQL scripts that the window shares with the core, which writes the same
// database; tools that write a database as the core does run them too. They
// must stay byte for byte as the core has them.

// Tables, full-text index and the trigger that fills the index on insert.
// IF NOT EXISTS throughout, so a database made by the core is used unchanged.
inline constexpr std::string_view kSchemaScript =
    "CREATE TABLE IF NOT EXISTS dictations(id INTEGER PRIMARY KEY, at REAL NOT NULL, text TEXT NOT NULL, "
    "app TEXT, bundle TEXT);\n"
    "        CREATE VIRTUAL TABLE IF NOT EXISTS dictations_fts USING fts5(text, app, content='dictations', "
    "content_rowid='id',\n"
    "            tokenize='unicode61 remove_diacritics 2');\n"
    "        CREATE TRIGGER IF NOT EXISTS dictations_indexed AFTER INSERT ON dictations BEGIN\n"
    "            INSERT INTO dictations_fts(rowid, text, app) VALUES (new.id, new.text, new.app);\n"
    "        END;";

// Connection settings of the read-write side; journal_mode is stored in the file.
inline constexpr std::string_view kSettingsScript =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA secure_delete=ON; PRAGMA "
    "checkpoint_fullfsync=ON; PRAGMA journal_size_limit=32768;";

static_assert(kSchemaScript.size() == 495);
static_assert(kSettingsScript.size() == 139);

}  // namespace history
