/*
 * Walks UTF-8 text code point by code point and asks utf8proc whether a break falls between each
 * code point and the one before it. The GraphemeCursor carries the previous code point and
 * utf8proc's state between calls, so boundaries come out one at a time. grapheme_prefix stops at
 * the first boundary past its limit. grapheme_boundaries collects them all.
 */
#include "core/src/chars/graphemes.h"

#include <utf8proc.h>

#include <cassert>

#include "text/utf8.h"

namespace chars {

std::size_t next_grapheme_boundary(GraphemeCursor& cursor) {
  const std::string_view text = cursor.text;
  while (cursor.position < text.size()) {
    const std::size_t at = cursor.position;
    const utf8::DecodedCodePoint decoded = utf8::decode_code_point(text, at);
    const bool valid = decoded.code_point != utf8::kInvalidCodePoint;
    const auto current = static_cast<utf8proc_int32_t>(decoded.code_point);
    // Offset 0 is never reported. An ill-formed sequence breaks on both of its sides without
    // consulting utf8proc.
    const bool boundary =
        at > 0 && (!valid || !cursor.previous_valid ||
                   utf8proc_grapheme_break_stateful(cursor.previous, current, &cursor.state));
    // Segmentation state is not carried across an ill-formed sequence, so the next valid code
    // point starts fresh.
    if (!valid) cursor.state = 0;
    cursor.previous_valid = valid;
    cursor.previous = current;
    cursor.position += decoded.length;
    if (boundary) return at;
  }
  // The text's length is given once after the last cluster, and then only npos follows.
  if (cursor.ended || text.empty()) return std::string_view::npos;
  cursor.ended = true;
  return text.size();
}

std::string_view grapheme_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  GraphemeCursor cursor{.text = text};
  // The end of the first cluster is kept even when it is past `max_bytes`.
  std::size_t end = next_grapheme_boundary(cursor);
  // For "abc" with max_bytes 2, end goes 1 then 2, and next=3 stops the loop, giving "ab". npos
  // always exceeds `max_bytes`, so the loop ends.
  for (std::size_t next; (next = next_grapheme_boundary(cursor)) <= max_bytes;) end = next;
  return text.substr(0, end);
}

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
  std::vector<std::size_t> boundaries;
  // There is at most one boundary per byte, plus 0.
  boundaries.reserve(text.size() + 1);
  boundaries.push_back(0);
  GraphemeCursor cursor{.text = text};
  for (std::size_t at; (at = next_grapheme_boundary(cursor)) != std::string_view::npos;) {
    // Strictly ascending, as the binary search of find_grapheme_matches needs.
    assert(at > boundaries.back() && "boundaries in order");
    boundaries.push_back(at);
  }
  return boundaries;
}

}  // namespace chars
