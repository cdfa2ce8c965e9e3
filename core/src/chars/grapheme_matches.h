#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace chars {

// One occurrence of a pattern, as byte offsets [start, end), start < end.
struct GraphemeMatch {
  std::size_t start;
  std::size_t end;
  bool operator==(const GraphemeMatch&) const = default;
};

// The occurrences of `pattern` (exact bytes) that begin and end on grapheme
// cluster boundaries, ascending and never overlapping. An empty pattern
// matches nothing.
std::vector<GraphemeMatch> find_grapheme_matches(std::string_view text, std::string_view pattern);

}  // namespace chars
