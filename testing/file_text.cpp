/*
 * Whole-file reads and writes for tests, in binary mode so that no line ends are translated.
 */
#include "testing/file_text.h"

#include <fstream>
#include <iterator>

namespace test_support {

void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open gives an empty range, so the text is empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
