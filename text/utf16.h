// Conversions between UTF-8 and the UTF-16 that the Windows interfaces speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace utf16 {

// The two halves of a character above U+FFFF. Taken as code points, so that
// readers of escaped units (JSON's \uXXXX) ask the same questions.
constexpr bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
// The character of a high and a low surrogate.
constexpr char32_t combine_surrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The UTF-16 units of a UTF-8 text, characters above U+FFFF as surrogate
// pairs. A byte that starts no well-formed sequence becomes U+FFFD.
std::u16string from_utf8(std::string_view text);

// The UTF-8 form of UTF-16 units; nothing when an unpaired surrogate stands
// anywhere in them.
std::optional<std::string> to_utf8(std::u16string_view units);

// The same, with every unpaired surrogate replaced by U+FFFD.
std::string to_utf8_replacing(std::u16string_view units);

}  // namespace utf16
