// Text conversions that the platform readings of the language settings need.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace words {

// The names of a NUL-separated list of language names as the system fills it
// into `buffer`, of which it reported `reported_units` units: only the smaller of
// the two sizes is used; empty pieces (the terminating NULs among them) are
// skipped, and the rest keep their order.
std::vector<std::string> split_language_list(std::u16string_view buffer, std::size_t reported_units);

// The locale name in `buffer` when the system returned `returned_units`, which
// counts the terminating NUL: none when that is below 2.
std::optional<std::string> locale_name_from(std::u16string_view buffer, int returned_units);

}  // namespace words
