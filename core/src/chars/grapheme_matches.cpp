/*
 * Finds the exact byte occurrences of `pattern` in `text` and keeps only those whose start and end
 * are both cluster boundaries. It looks each edge up by binary search in the sorted list from
 * grapheme_boundaries.
 */
#include "core/src/chars/grapheme_matches.h"

#include <algorithm>

#include "core/src/chars/graphemes.h"
#include "text/utf8.h"

namespace chars {

std::vector<GraphemeMatch> find_grapheme_matches(std::string_view text, std::string_view pattern) {
  std::vector<GraphemeMatch> matches;
  // An empty pattern would be accepted with end equal to start, so `position` would never advance.
  if (pattern.empty() || pattern.size() > text.size()) return matches;
  const std::vector<std::size_t> boundaries = grapheme_boundaries(text);
  const auto is_boundary = [&](std::size_t offset) {
    return std::binary_search(boundaries.begin(), boundaries.end(), offset);
  };
  std::size_t position = 0;
  while (true) {
    const std::size_t start = text.find(pattern, position);
    if (start == std::string_view::npos) break;
    const std::size_t end = start + pattern.size();
    // For "e" followed by U+0301 (two bytes), then "x", the boundaries are {0, 3, 4}. Pattern "e"
    // ends at 1, inside the cluster, so it is rejected.
    if (is_boundary(start) && is_boundary(end)) {
      matches.push_back({start, end});
      // Resuming at the end keeps accepted matches from overlapping.
      position = end;
    } else {
      // Resume one character on, so that an occurrence starting inside the
      // rejected one is still found.
      position = start + utf8::decode_code_point(text, start).length;
    }
  }
  return matches;
}

}  // namespace chars
