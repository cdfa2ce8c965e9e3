// Extended grapheme clusters (Unicode Standard Annex #29): the characters a
// reader sees. Positions are byte offsets into UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace chars {

// The start of every cluster in order, then the text's length; {0} for the
// empty text. An ill-formed byte sequence is a cluster of its own.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

}  // namespace chars
