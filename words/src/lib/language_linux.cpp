// Linux has no user-interface language list or default locale name of the kind
// the system settings elsewhere give; the locale environment variables decide.
#include <cstdlib>
#include <string>

#include "text/utf8.h"
#include "words/src/lib/language_platform.h"

namespace words {

SystemLanguageSettings read_system_language_settings() {
  return {};
}

std::optional<std::string> read_environment_variable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !utf8::valid(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace words
