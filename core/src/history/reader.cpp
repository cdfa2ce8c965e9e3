#include "core/src/history/reader.h"

#include "core/src/history/connection.h"

namespace history {

HistoryReader::~HistoryReader() {
  finalize_all(stmts);
  conn.reset();
}

OpenReaderResult open_reader(History& history) {
  if (database_file_missing(history.path)) return nullptr;
  {
    std::lock_guard guard(history.lock);
    if (auto opened = ensure_open(history); !opened) return std::unexpected(std::move(opened.error()));
  }
  auto connection = open_connection(history.path, /*read_only=*/true);
  if (!connection) return std::unexpected(std::move(connection.error()));
  return std::make_unique<HistoryReader>(std::move(*connection));
}

}  // namespace history
