#pragma once

#include <string>
#include <string_view>

namespace history {

// `text` with every whole-grapheme occurrence of `pattern` replaced (see
// chars::find_grapheme_matches). A quote or wildcard that carries a combining
// mark is a different character and stays as it is.
std::string replace_graphemes(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace history
