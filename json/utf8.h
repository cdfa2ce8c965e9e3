// UTF-8 validity, shared by every reader of outside text (files, sockets,
// environment variables).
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

}  // namespace utf8
