#include "window/services/settings_file.h"

#include <chrono>

#include "text/os_error.h"
#include "text/utf8.h"
#include "window/services/files.h"
#include "window/services/settings_json.h"

namespace services {
namespace {

constexpr const char* kFileName = "settings.json";

std::expected<Settings, std::string> read_settings_file(const std::filesystem::path& path) {
  auto text = read_file(path, kMaxSettingsFileBytes);
  if (!text) return std::unexpected(text::os_error_text(text.error()));
  // The whole file is checked first: one bad byte anywhere, even in a value
  // that would be skipped, spoils the file.
  if (!utf8::valid(*text)) return std::unexpected("settings.json is not UTF-8");
  return settings_from_json(*text);
}

// A name beside the target that nothing holds yet.
std::expected<std::filesystem::path, std::string> free_backup_name(const std::filesystem::path& target) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::filesystem::path backup = target;
  backup += ".bak-" + std::to_string(millis);
  // The error_code forms throughout: a save answers a page command and must
  // not throw (on a path too long for the system, for one).
  std::error_code error;
  for (int attempt = 1;; ++attempt) {
    const auto taken = std::filesystem::symlink_status(backup, error);
    if (taken.type() == std::filesystem::file_type::none) return std::unexpected(text::os_error_text(error));
    if (!std::filesystem::exists(taken)) return backup;
    backup = target;
    backup += ".bak-" + std::to_string(millis) + "-" + std::to_string(attempt);
  }
}

// Keeps the text that the target holds now, for a save that would replace
// text it never read, so that settings this program did not understand are
// not destroyed. A hard link keeps the very file, also while a writer is still
// busy with it, and is the one way to keep a file that its owner may not read;
// the kept name is then made readable to its owner, as the new file will be.
// Where the file cannot be linked (a file system without hard links, another
// owner's file under protected hard links), its bytes are copied.
std::expected<void, std::string> keep_current_text(const std::filesystem::path& target) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(target, error);
  // Only a regular file has text to keep; anything else (nothing, a folder, a
  // link, which the rename replaces and leaves its file alone) is left for the
  // rename to deal with.
  if (error || !std::filesystem::is_regular_file(status)) return {};

  auto backup = free_backup_name(target);
  if (!backup) return std::unexpected(std::move(backup.error()));
  std::filesystem::create_hard_link(target, *backup, error);
  if (error) {
    if (auto copied = copy_file_synced(target, *backup); !copied) return copied;
  } else {
    let_owner_read_and_write(*backup);
  }
  // The kept name must be on the disk before the rename that replaces the
  // target can be: a power cut must not leave the new text and lose the old.
  flush_folder(target.parent_path());
  return {};
}

}  // namespace

LoadedSettings load_settings_and_source(const std::filesystem::path& settings_folder) {
  try {
    auto settings = read_settings_file(settings_folder / kFileName);
    if (settings) return {std::move(*settings), SettingsSource::File};
  } catch (...) {
    // Running out of memory while reading: the file's text is as unknown as
    // that of any unreadable file.
  }
  return {default_settings(), SettingsSource::Defaults};
}

Settings load_settings(const std::filesystem::path& settings_folder) {
  return load_settings_and_source(settings_folder).settings;
}

std::expected<void, std::string> save_settings(const std::filesystem::path& settings_folder,
                                               const Settings& settings, SettingsSource loaded_from) {
  // A text that the next load would refuse is not written: that load would
  // give the defaults, and the save after it would replace these words.
  const std::string text = settings_to_json(settings) + "\n";
  if (text.size() > kMaxSettingsFileBytes) {
    return std::unexpected("the preferences take " + std::to_string(text.size()) + " bytes, more than the " +
                           std::to_string(kMaxSettingsFileBytes) + " that settings.json may hold");
  }

  if (auto created = create_folders_synced(settings_folder); !created) return created;

  const auto target = settings_folder / kFileName;
  auto temporary = target;
  temporary.replace_extension("tmp-" + std::to_string(current_process_id()));

  if (auto written = write_new_file_synced(temporary, text, target); !written) {
    return written;
  }
  const auto fail = [&temporary](std::string text) -> std::expected<void, std::string> {
    remove_file(temporary);
    return std::unexpected(std::move(text));
  };
  // The load's verdict counts, not only what the target reads by now: a
  // writer may have finished the file that the load found half-written. A
  // target that has turned unreadable since the load is kept as well.
  if (loaded_from == SettingsSource::Defaults ||
      load_settings_and_source(settings_folder).source == SettingsSource::Defaults) {
    if (auto kept = keep_current_text(target); !kept) return fail(std::move(kept.error()));
  }
  if (auto replaced = replace_file(temporary, target); !replaced) return fail(std::move(replaced.error()));
  return {};
}

}  // namespace services
