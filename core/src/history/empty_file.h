// Creating the database file outside SQLite, so that a zero-length file exists
// before the first open (as the core expects to find it).
#pragma once

#include <filesystem>

namespace history {

// Creates `path` empty with create-new semantics, shared for reading, writing
// and deleting, and closes it at once. Does nothing when the file exists;
// every failure is ignored (the open that follows reports what matters).
void create_empty_file(const std::filesystem::path& path) noexcept;

}  // namespace history
