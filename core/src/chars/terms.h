#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace chars {

// The maximal runs of grapheme clusters that do not start with white space.
// A cluster that starts with white space separates whole, marks included.
// The terms are views into `text`; none is empty. At most `max_terms` are
// given, and the text after the last of them is not looked at.
std::vector<std::string_view> split_terms(std::string_view text,
                                          std::size_t max_terms = std::numeric_limits<std::size_t>::max());

// The number of words in `term` as the full-text index cuts them: maximal
// runs of letters, digits and private-use characters.
std::size_t word_count(std::string_view term);

}  // namespace chars
