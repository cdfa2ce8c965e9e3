// UTF-8: validity for every reader of outside text (files, sockets,
// environment variables), encoding, and decoding that never fails, for what
// SQLite hands back and what the user types: those are taken as they come,
// with bad bytes shown as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Length of the well-formed UTF-8 sequence that starts `text` (1 to 4), or 0
// when it does not start with one: no overlong forms, no surrogates, nothing
// above U+10FFFF.
std::size_t sequence_length(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool valid(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value (no surrogate, at most
// U+10FFFF).
void append(std::string& out, char32_t code_point);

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
std::string decode_lossy(std::string_view bytes);

// decode_lossy of the bytes before the first zero byte (all of them when
// there is none), as C text is read.
std::string decode_lossy_before_nul(std::string_view bytes);

}  // namespace utf8
