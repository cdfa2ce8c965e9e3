/*
 * split_terms walks grapheme clusters with a GraphemeCursor and classifies each by whether its
 * first code point is white space. A term opens at the first non-separator cluster and closes
 * where a separator cluster begins. word_count walks code points instead and counts the starts of
 * runs that in_word accepts.
 */
#include "core/src/chars/terms.h"

#include <utf8proc.h>

#include <algorithm>
#include <cassert>

#include "core/src/chars/graphemes.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace chars {

std::vector<std::string_view> split_terms(std::string_view text, std::size_t max_terms) {
  std::vector<std::string_view> terms;
  GraphemeCursor cursor{.text = text};
  bool in_term = false;
  std::size_t term_start = 0;
  std::size_t start = 0;  // of the cluster at hand
  for (std::size_t end;
       terms.size() < max_terms && (end = next_grapheme_boundary(cursor)) != std::string_view::npos;
       start = end) {
    // `start` is below the text's size here, because every boundary given is past the previous
    // one.
    const bool separator = text::is_white_space(utf8::decode_code_point(text, start).code_point);
    if (separator && in_term) {
      // For "ab  c", the clusters are a, b, space, space, c. The first space closes "ab", the
      // second does nothing, and c opens "c".
      terms.push_back(text.substr(term_start, start - term_start));
      in_term = false;
    } else if (!separator && !in_term) {
      term_start = start;
      in_term = true;
    }
  }
  // This closes a term that runs to the end of the text.
  if (in_term && terms.size() < max_terms) terms.push_back(text.substr(term_start));
  assert(terms.size() <= max_terms);
  assert(std::ranges::none_of(terms, [](std::string_view term) { return term.empty(); }) &&
         "no term is empty");
  return terms;
}

namespace {

// Letters, numbers of any kind and private-use characters count. An ill-formed sequence never
// does.
bool in_word(char32_t code_point) {
  if (code_point == utf8::kInvalidCodePoint) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_CO:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::size_t word_count(std::string_view term) {
  std::size_t count = 0;
  bool inside = false;
  for (std::size_t at = 0; at < term.size();) {
    const utf8::DecodedCodePoint decoded = utf8::decode_code_point(term, at);
    const bool letter = in_word(decoded.code_point);
    // Only a step from outside a word into one counts: "re-use 2x" gives re, use, 2x, which is 3.
    if (letter && !inside) ++count;
    inside = letter;
    at += decoded.length;
  }
  return count;
}

}  // namespace chars
