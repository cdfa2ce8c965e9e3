/*
 * Rebuilds the text by copying the stretches between grapheme matches and putting the replacement
 * in place of each match.
 */
#include "core/src/history/replace_graphemes.h"

#include <cassert>

#include "core/src/chars/grapheme_matches.h"

namespace history {

std::string replace_graphemes(std::string_view text, std::string_view pattern, std::string_view replacement) {
  const std::vector<chars::GraphemeMatch> matches = chars::find_grapheme_matches(text, pattern);
  if (matches.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  // Take the text a"b, the pattern " and an empty replacement. The match spans bytes 1 to 2, so a
  // is copied, nothing is added and copied becomes 2; the tail b is appended after the loop.
  for (const chars::GraphemeMatch& match : matches) {
    assert(copied <= match.start && match.start < match.end && "matches ascending, never overlapping");
    result.append(text.substr(copied, match.start - copied));
    result.append(replacement);
    copied = match.end;
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace history
