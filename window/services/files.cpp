#include <system_error>
#include <vector>

#include "text/os_error.h"
#include "window/services/files.h"

namespace services {

std::expected<void, std::string> create_folders_synced(const std::filesystem::path& folder) {
  // The folders that are missing, innermost first.
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (auto at = folder; !at.empty(); at = at.parent_path()) {
    if (std::filesystem::symlink_status(at, error).type() != std::filesystem::file_type::not_found) break;
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(text::os_error_text(error));
  // Outermost first: each new name is flushed once the one above it stands.
  for (auto made = missing.rbegin(); made != missing.rend(); ++made) flush_folder(made->parent_path());
  return {};
}

}  // namespace services
