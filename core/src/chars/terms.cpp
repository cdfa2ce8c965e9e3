#include "core/src/chars/terms.h"

#include "core/src/chars/graphemes.h"
#include "core/src/chars/utf8.h"
#include "core/src/chars/white_space.h"

namespace chars {

std::vector<std::string_view> split_terms(std::string_view text) {
  std::vector<std::string_view> terms;
  const std::vector<std::size_t> boundaries = grapheme_boundaries(text);
  bool in_term = false;
  std::size_t term_start = 0;
  for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
    const std::size_t start = boundaries[i];
    const bool separator = is_white_space(decode_code_point(text, start).code_point);
    if (separator && in_term) {
      terms.push_back(text.substr(term_start, start - term_start));
      in_term = false;
    } else if (!separator && !in_term) {
      term_start = start;
      in_term = true;
    }
  }
  if (in_term) terms.push_back(text.substr(term_start));
  return terms;
}

}  // namespace chars
