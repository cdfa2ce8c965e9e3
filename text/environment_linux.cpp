/*
 * Reads variables with getenv and passes their bytes through unchecked.
 */
#include "text/environment.h"

#include <cstdlib>
#include <string>

namespace text {

std::optional<std::string> environment_variable(std::string_view name) {
  // A copy, since getenv needs a NUL-terminated name.
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace text
