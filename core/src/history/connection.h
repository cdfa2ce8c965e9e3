#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/history/sqlite_handles.h"

namespace history {

// How long a statement retries against another connection's lock (the core's,
// as a rule) before it fails with SQLite's busy error.
inline constexpr int kBusyTimeoutMilliseconds = 2000;

// Opens `path` (a plain file name, never a URI) without SQLite's own mutex:
// each handle serializes its connection with its own lock. Read-write opens
// create the file; read-only ones do not.
std::expected<Connection, std::string> open_connection(const std::filesystem::path& path, bool read_only);

// Runs every statement of `script` in order, outside any transaction: the
// statements before a failing one keep their effect. A row counts as success.
std::expected<void, std::string> run_script(sqlite3* connection, std::string_view script);

// The first column of every row of the one statement `sql`, as text.
std::expected<std::vector<std::string>, std::string> texts_of(sqlite3* connection, std::string_view sql);

// The connection's current error message, or "unknown error" when it has none.
std::string sqlite_error_text(sqlite3* connection);

}  // namespace history
