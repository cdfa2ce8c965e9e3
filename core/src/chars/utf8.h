// UTF-8 decoding that never fails: what SQLite hands back and what the user
// types are taken as they come, with bad bytes shown as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chars {

// One step of decoding: the code point at a position and how many bytes it
// takes. An ill-formed sequence gives `code_point` == kInvalidCodePoint and the
// length of its maximal subpart (at least 1), so a walk always advances.
struct DecodedCodePoint {
  char32_t code_point;
  std::size_t length;
};

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// `position` must be smaller than `text.size()`.
DecodedCodePoint decode_code_point(std::string_view text, std::size_t position);

// The text as well-formed UTF-8: every maximal subpart of an ill-formed
// sequence becomes one U+FFFD (the Unicode Standard's recommended practice).
std::string decode_utf8_lossy(std::string_view bytes);

// decode_utf8_lossy of the bytes before the first zero byte (all of them when
// there is none), as C text is read.
std::string decode_utf8_lossy_before_nul(std::string_view bytes);

}  // namespace chars
