#include "window/services/settings_file.h"

#include <chrono>

#include "json/utf8.h"
#include "window/services/files.h"
#include "window/services/os_error.h"
#include "window/services/settings_json.h"

namespace services {
namespace {

constexpr const char* kFileName = "settings.json";

std::expected<Settings, std::string> read_settings_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(os_error_text(text.error()));
  // The whole file is checked first: one bad byte anywhere, even in a value
  // that would be skipped, spoils the file.
  if (!utf8::valid(*text)) return std::unexpected("settings.json is not UTF-8");
  return settings_from_json(*text);
}

// Keeps the text of a target that exists but reads as nothing valid, so that
// replacing it cannot destroy settings this program failed to understand. A
// hard link keeps the target in place until the rename replaces it.
std::expected<void, std::string> keep_unreadable_target(const std::filesystem::path& target) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(target, error);
  // Only a regular file has text to keep; anything else (nothing, a folder)
  // is left for the rename to deal with.
  if (error || !std::filesystem::is_regular_file(status)) return {};
  if (read_settings_file(target)) return {};

  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::filesystem::path backup = target;
  backup += ".bak-" + std::to_string(millis);
  // The error_code forms throughout: a save answers a page command and must
  // not throw (on a path too long for the system, for one).
  for (int attempt = 1;; ++attempt) {
    const auto taken = std::filesystem::symlink_status(backup, error);
    if (taken.type() == std::filesystem::file_type::none) return std::unexpected(os_error_text(error));
    if (!std::filesystem::exists(taken)) break;
    backup = target;
    backup += ".bak-" + std::to_string(millis) + "-" + std::to_string(attempt);
  }
  std::filesystem::create_hard_link(target, backup, error);
  if (error) return std::unexpected(os_error_text(error));
  return {};
}

}  // namespace

Settings load_settings(const std::filesystem::path& settings_folder) {
  auto settings = read_settings_file(settings_folder / kFileName);
  return settings ? std::move(*settings) : default_settings();
}

std::expected<void, std::string> save_settings(const std::filesystem::path& settings_folder,
                                               const Settings& settings) {
  std::error_code error;
  std::filesystem::create_directories(settings_folder, error);
  if (error) return std::unexpected(os_error_text(error));

  const auto target = settings_folder / kFileName;
  auto temporary = target;
  temporary.replace_extension("tmp-" + std::to_string(current_process_id()));

  if (auto written = write_file_synced(temporary, settings_to_json(settings) + "\n"); !written) {
    return written;
  }
  if (auto kept = keep_unreadable_target(target); !kept) return kept;

  return replace_file(temporary, target);
}

}  // namespace services
