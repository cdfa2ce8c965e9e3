/*
 * Opens a read-only connection beside a History, after first opening and preparing the History's
 * own database.
 */
#include "core/src/history/reader.h"

#include "core/src/history/connection.h"

namespace history {

OpenReaderResult open_reader(History& history) {
  // This check comes first, so history.open never creates a missing file.
  if (database_file_missing(history.path())) return nullptr;
  auto opened = history.open();
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto connection = open_connection(history.path(), /*read_only=*/true);
  if (!connection) return std::unexpected(std::move(connection.error()));
  return std::make_unique<HistoryReader>(Database(std::move(*connection)));
}

}  // namespace history
