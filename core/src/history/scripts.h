// The SQL scripts that the window shares with the core, which writes the same
// database. They must stay byte for byte as the core has them.
#pragma once

#include <string_view>

namespace history {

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
