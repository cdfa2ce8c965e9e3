// Whole-file reading and durable whole-file writing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace services {

// The whole content of a file, or the operating-system error that stopped the
// read (a missing file is std::errc::no_such_file_or_directory).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

// Creates `path` for writing (emptying it when it exists), writes all of
// `bytes`, flushes the file to the disk and closes it. The error is the text of
// the first failing step; a write that the system accepts with zero bytes is
// "failed to write whole buffer". On failure the file stays as far as it got.
std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to`, replacing a file that `to` names, in one step: a
// reader sees either the old file or the new one. On Windows the rename is
// written through to the disk before it returns. The error is its text.
std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to);

// The id of this process, as used in names of temporary files.
unsigned long current_process_id();

}  // namespace services
