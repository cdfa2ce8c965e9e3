// Loading and saving settings.json in the settings folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "window/services/settings.h"

namespace services {

// The record in <folder>/settings.json. Never fails: a missing, unreadable or
// invalid file (not UTF-8, any breach of the reading rules) gives the defaults
// as a whole. Reads only; nothing is written or reported.
Settings load_settings(const std::filesystem::path& settings_folder);

// Writes the record to <folder>/settings.json through settings.tmp-<pid>
// beside it: the folder is created when missing, the temporary file written,
// flushed to the disk and closed, then renamed over the target, so that the
// target only ever holds a complete text. When the target exists but does not
// read as a valid record, its text is first kept by a hard link named
// settings.json.bak-<milliseconds since 1970>, so that a save never destroys
// text it could not read; if that cannot be done, the save fails and the
// target is untouched. The error is the text of the first failing step.
std::expected<void, std::string> save_settings(const std::filesystem::path& settings_folder,
                                               const Settings& settings);

}  // namespace services
