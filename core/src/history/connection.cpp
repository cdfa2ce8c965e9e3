#include "core/src/history/connection.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace history {

std::string sqlite_error_text(sqlite3* connection) {
  const char* message = sqlite3_errmsg(connection);
  if (message == nullptr) return "unknown error";
  return utf8::decode_lossy(message);
}

std::expected<Connection, std::string> open_connection(const std::filesystem::path& path, bool read_only) {
  // UTF-8 on every system: string() would give the ANSI code page on Windows,
  // where a name that is not valid UTF-16 cannot be converted at all.
  std::string name;
  try {
    const std::u8string utf8_name = path.u8string();
    name.assign(utf8_name.begin(), utf8_name.end());
  } catch (const std::exception&) {
    return std::unexpected("path is not valid Unicode");
  }
  // SQLite takes UTF-8 file names; a name in another encoding would open some other file.
  if (!utf8::valid(name) || name.find('\0') != std::string::npos) {
    return std::unexpected("path is not valid Unicode: " + utf8::decode_lossy(name));
  }
  // Builds with URI names enabled globally (Debian's among them) read a name
  // that begins with "file:" as a URI whatever the flags; "./" keeps it a file.
  if (name.starts_with("file:")) name.insert(0, "./");
  const int flags = read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  Connection connection(raw);  // closes a half-opened handle on every early return
  if (opened != SQLITE_OK) return std::unexpected(sqlite_error_text(raw));
  if (sqlite3_busy_timeout(raw, kBusyTimeoutMilliseconds) != SQLITE_OK) {
    return std::unexpected(sqlite_error_text(raw));
  }
  return connection;
}

std::expected<std::vector<std::string>, std::string> texts_of(sqlite3* connection, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int prepared =
      sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement statement(raw);
  if (prepared != SQLITE_OK) return std::unexpected(sqlite_error_text(connection));
  std::vector<std::string> texts;
  int stepped;
  while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    texts.emplace_back(text ? text : "");
  }
  if (stepped != SQLITE_DONE) return std::unexpected(sqlite_error_text(connection));
  return texts;
}

std::expected<void, std::string> run_script(sqlite3* connection, std::string_view script) {
  const char* rest = script.data();
  const char* const end = script.data() + script.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v3(connection, rest, static_cast<int>(end - rest), 0, &raw, &tail);
    Statement statement(raw);
    if (prepared != SQLITE_OK) return std::unexpected(sqlite_error_text(connection));
    if (statement) {
      const int stepped = sqlite3_step(statement.get());
      if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
        return std::unexpected(sqlite_error_text(connection));
      }
    }
    if (tail == nullptr || tail <= rest) break;
    rest = tail;
  }
  return {};
}

}  // namespace history
