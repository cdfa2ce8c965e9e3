// UTF-8 validity, as every text read from a file, a socket or the environment
// must pass before it is used.
#pragma once

#include <string_view>

namespace services {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view text);

}  // namespace services
