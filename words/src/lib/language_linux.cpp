// Linux has no user-interface language list or default locale name of the kind
// the system settings elsewhere give; the locale environment variables decide.

#include "words/src/lib/language_platform.h"

namespace words {

SystemLanguageSettings read_system_language_settings() {
  return {};
}

}  // namespace words
