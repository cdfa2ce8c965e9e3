/*
 * Opens the read-write history database and gets it ready. It creates a missing folder and file,
 * runs the settings script and then the schema on the new connection, and wraps only a connection
 * that passed every step in a Database for History::with_database to keep.
 */
#include "core/src/history/history.h"

#include <system_error>

#include "core/history_store.h"
#include "core/src/history/connection.h"
#include "core/src/history/empty_file.h"
#include "core/src/history/schema.h"
#include "text/os_error.h"

namespace history {

bool database_file_missing(const std::filesystem::path& path) {
  // Passing an error_code makes status report a failure instead of throwing, and any failure
  // counts as missing, not only an absent file.
  std::error_code error;
  (void)std::filesystem::status(path, error);
  return static_cast<bool>(error);
}

std::expected<Database, std::string> History::open_history_db(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has an empty parent, so no folder is made for it.
  if (!folder.empty() && database_file_missing(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(text::os_error_text(error));
  }
  if (database_file_missing(path)) create_empty_file(path);
  auto connection = open_connection(path, /*read_only=*/false);
  if (!connection) return std::unexpected(std::move(connection.error()));
  if (auto applied = run_script(connection->get(), kSettingsScript); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  if (auto applied = apply_schema(connection->get()); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  return Database(std::move(*connection));
}

}  // namespace history
