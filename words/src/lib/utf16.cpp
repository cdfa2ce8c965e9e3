/*
 * Converts UTF-16 to UTF-8, writing each valid surrogate pair as one scalar value and each
 * unpaired surrogate as U+FFFD. On top of that, it splits NUL-separated language lists and reads
 * locale names, as language_buffers.cpp does.
 */
#include "words/src/lib/utf16.h"

#include <algorithm>

#include "text/utf8.h"

namespace words {
namespace {

bool is_high_surrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (is_high_surrogate(u) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      // For example, D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
      utf8::append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
      utf8::append(out, 0xFFFD);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

std::vector<std::string> split_language_list(std::u16string_view buffer, std::size_t reported_units) {
  buffer = buffer.substr(0, std::min(buffer.size(), reported_units));
  std::vector<std::string> names;
  std::size_t start = 0;
  // After the last NUL, start reaches size + 1 and the loop ends; a trailing piece without a NUL
  // is still kept.
  while (start <= buffer.size()) {
    std::size_t end = buffer.find(u'\0', start);
    if (end == std::u16string_view::npos) end = buffer.size();
    if (end > start) names.push_back(utf16_to_utf8(buffer.substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

std::optional<std::string> locale_name_from(std::u16string_view buffer, int returned_units) {
  // Below 2 means failure (0) or a name holding only the NUL.
  if (returned_units < 2) return std::nullopt;
  const std::size_t units = std::min(buffer.size(), static_cast<std::size_t>(returned_units - 1));
  return utf16_to_utf8(buffer.substr(0, units));
}

}  // namespace words
