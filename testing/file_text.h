// Files as tests write and read them: whole, as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Creates or replaces the file with exactly these bytes.
void write_text(const std::filesystem::path& path, std::string_view text);

// The bytes of a file, or an empty text when it cannot be read.
std::string read_text(const std::filesystem::path& path);

}  // namespace test_support
