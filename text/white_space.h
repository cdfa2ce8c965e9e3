// Unicode white space: the White_Space property, and trimming by it.
#pragma once

#include <string_view>

namespace text {

// The Unicode White_Space property, and nothing else: zero-width space,
// U+180E and the byte order mark are ordinary characters.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// `text` without white space at either end. Bytes that are not well-formed
// UTF-8 are not white space, so trimming stops at them.
std::string_view trim_white_space(std::string_view text);

}  // namespace text
