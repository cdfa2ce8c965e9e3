// What tests look at inside the handles, read under their locks. Only tests
// include this header; the program goes through the operations.
#pragma once

#include <cstddef>

#include "core/src/history/history.h"
#include "core/src/history/reader.h"

namespace history {

struct HistoryInspection {
  static bool is_open(History& history) {
    return history.open_.with([](const std::optional<Database>& open) { return open.has_value(); });
  }
  // The read-write connection, or null while the handle is closed.
  static sqlite3* connection(History& history) {
    return history.open_.with(
        [](const std::optional<Database>& open) { return open ? open->connection() : nullptr; });
  }
  // How many statements the handle keeps compiled; 0 while it is closed.
  static std::size_t cached_statements(History& history) {
    return history.open_.with(
        [](const std::optional<Database>& open) { return open ? open->statements().statements.size() : 0; });
  }
  static sqlite3* connection(HistoryReader& reader) {
    return reader.database_.with([](const Database& database) { return database.connection(); });
  }
  static std::size_t cached_statements(HistoryReader& reader) {
    return reader.database_.with(
        [](const Database& database) { return database.statements().statements.size(); });
  }
  static bool has_statement(HistoryReader& reader, std::string_view sql) {
    return reader.database_.with(
        [&](const Database& database) { return database.statements().statements.contains(sql); });
  }
};

}  // namespace history
