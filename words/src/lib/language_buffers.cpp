/*
 * Turns the UTF-16 buffers that the system fills with language names into UTF-8 strings through
 * utf16::to_utf8_replacing.
 */
#include "words/src/lib/language_buffers.h"

#include <algorithm>

#include "text/utf16.h"

namespace words {

std::vector<std::string> split_language_list(std::u16string_view buffer, std::size_t reported_units) {
  buffer = buffer.substr(0, std::min(buffer.size(), reported_units));
  std::vector<std::string> names;
  std::size_t start = 0;
  // The loop ends once start passes the size, so a last piece without a NUL is still kept. For
  // example, u"de\0en\0\0" gives {"de", "en"}.
  while (start <= buffer.size()) {
    std::size_t end = buffer.find(u'\0', start);
    if (end == std::u16string_view::npos) end = buffer.size();
    if (end > start) names.push_back(utf16::to_utf8_replacing(buffer.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

std::optional<std::string> locale_name_from(std::u16string_view buffer, int returned_units) {
  if (returned_units < 2) return std::nullopt;
  // The count includes the NUL, so 6 for "en-US" gives 5 units. The min keeps an oversized count
  // inside the buffer.
  const std::size_t units = std::min(buffer.size(), static_cast<std::size_t>(returned_units - 1));
  return utf16::to_utf8_replacing(buffer.substr(0, units));
}

}  // namespace words
