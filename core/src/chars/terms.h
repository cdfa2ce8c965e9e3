#pragma once

#include <string_view>
#include <vector>

namespace chars {

// The maximal runs of grapheme clusters that do not start with white space.
// A cluster that starts with white space separates whole, marks included.
// The terms are views into `text`; none is empty.
std::vector<std::string_view> split_terms(std::string_view text);

}  // namespace chars
