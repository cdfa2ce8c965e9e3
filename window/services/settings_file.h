// Loading and saving settings.json in the settings folder.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "window/services/settings.h"

namespace services {

// A settings.json larger than this reads as unreadable, and a save whose text
// would be larger fails, so that every file this program writes reads back.
// Measured (settings_file_bench, optimised build, a busy 8-core machine): a
// dictionary of 100,000 words and 100,000 corrections of realistic lengths is
// written as 8.1 MiB and loads in 50 to 60 ms, adding 26 MiB at its peak; the
// bound holds twice that (110 to 170 ms, 51 MiB). A file of this size that is
// all empty words, the densest for the reader, still loads, in about 4 s with
// 300 MiB; an unbounded file could fill the memory or hold the window for
// minutes.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;

// Where a loaded record came from.
enum class SettingsSource {
  // settings.json held a valid record.
  File,
  // The defaults: settings.json was missing, unreadable or invalid.
  Defaults,
};

struct LoadedSettings {
  Settings settings;
  SettingsSource source = SettingsSource::Defaults;
};

// The record in <folder>/settings.json, and whether it came from the file.
// Never fails: a missing, unreadable or invalid file (not a regular file,
// larger than kMaxSettingsFileBytes, not UTF-8, any breach of the reading
// rules, or too large for the memory left) gives the defaults as a whole.
// Reads only, never waits on a FIFO or a device; nothing is written or
// reported.
LoadedSettings load_settings_and_source(const std::filesystem::path& settings_folder);

// The record alone, as load_settings_and_source reads it.
Settings load_settings(const std::filesystem::path& settings_folder);

// Writes the record to <folder>/settings.json through settings.tmp-<pid>
// beside it: the folder is created when missing (with its missing parents,
// each new name flushed), the temporary file created anew (never through a
// link) with the permission bits of the file it is to replace and always its
// owner's read and write (POSIX; a first save makes it as new files are made),
// written, flushed to the disk and closed, then renamed over the target, so
// that the target only ever holds a complete text that its owner can read
// back, and the folder is flushed.
// `loaded_from` is what the load behind this record saw: when that was not a
// valid file, or the target does not read as one now, the target's text as it
// stands now is kept first under settings.json.bak-<milliseconds since 1970>
// (a hard link, or a copy with the file's permission bits where the file
// cannot be linked, either readable by its owner; the folder flushed before
// the rename), so that a save never destroys text that it did not read; if no
// backup can be kept, the save fails and the target is untouched. A folder
// that cannot be flushed (listed by its owner, or flushed by its file system)
// fails nothing. A record whose text would be larger than
// kMaxSettingsFileBytes is not written: the save fails before anything is
// created, written or kept. The error is the text of the first failing step;
// a failed save leaves no temporary file behind.
std::expected<void, std::string> save_settings(const std::filesystem::path& settings_folder,
                                               const Settings& settings, SettingsSource loaded_from);

}  // namespace services
