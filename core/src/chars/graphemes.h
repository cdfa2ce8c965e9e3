// Extended grapheme clusters (Unicode Standard Annex #29): the characters a
// reader sees. Positions are byte offsets into UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace chars {

// A walk over the cluster boundaries of a text, one at a time, for callers
// that may stop long before its end.
struct GraphemeCursor {
  std::string_view text;
  std::size_t position = 0;  // the next code point to look at
  std::int32_t previous = 0;
  bool previous_valid = false;
  std::int32_t state = 0;  // the segmentation state carried between code points
  bool ended = false;      // the text's length has been given
};

// The next boundary after those given so far: the start of the next cluster,
// then the text's length after the last one (never for the empty text), then
// std::string_view::npos. Position 0 is not given.
std::size_t next_grapheme_boundary(GraphemeCursor& cursor);

// The longest start of `text` made of whole clusters that is at most
// `max_bytes` long; the first cluster whole when it alone is longer. Looks at
// no more of the text than it gives, past the first cluster.
std::string_view grapheme_prefix(std::string_view text, std::size_t max_bytes);

// The start of every cluster in order, then the text's length; {0} for the
// empty text. An ill-formed byte sequence is a cluster of its own.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

}  // namespace chars
