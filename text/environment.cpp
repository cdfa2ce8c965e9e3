/*
 * Filters an environment value: unset, empty and ill-formed UTF-8 all come back as nothing.
 */
#include "text/environment.h"

#include "text/utf8.h"

namespace text {

std::optional<std::string> counting_value(std::optional<std::string> value) {
  if (!value || value->empty() || !utf8::valid(*value)) return std::nullopt;
  return value;
}

}  // namespace text
