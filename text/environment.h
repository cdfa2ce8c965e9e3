// Reading the process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The raw value of an environment variable, or nothing when it is not set.
// The value is returned as the platform holds it (bytes on Linux); whether it
// is usable is for the caller to judge.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace text
