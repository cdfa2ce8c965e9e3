// Reading the process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The raw value of an environment variable, or nothing when it is not set.
// The value is returned as the platform holds it (bytes on Linux); on Windows
// a value that is not valid UTF-16 comes back as not set, since it has no
// UTF-8 form.
std::optional<std::string> environment_variable(std::string_view name);

// A variable's value counts only when it is set, valid UTF-8 and not empty.
// The value when it counts, unchanged (not trimmed); nothing otherwise.
std::optional<std::string> counting_value(std::optional<std::string> value);

}  // namespace text
