/*
 * Reads the Windows user's preferred UI language names and default locale name into
 * SystemLanguageSettings. A failing call gives an empty list or no name. The list takes two calls:
 * the first reports the size, and the second fills a buffer of that size. Both results go through
 * the converters of language_buffers.h.
 */
#include <windows.h>

#include <string>

#include "text/utf16.h"
#include "words/src/lib/language_buffers.h"
#include "words/src/lib/language_platform.h"

namespace words {
namespace {

// The size of the buffer for a locale name that the system documents.
constexpr int kLocaleNameUnits = 85;

std::vector<std::string> preferred_ui_languages() {
  ULONG count = 0;
  ULONG units = 0;
  // Called with a null buffer, the function reports the units it needs; a size of zero leaves
  // nothing to read.
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &units) || units == 0) return {};
  std::u16string buffer(units, u'\0');
  ULONG filled = units;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, reinterpret_cast<wchar_t*>(buffer.data()),
                                   &filled)) {
    return {};
  }
  // `filled` is what the second call reported, which may be smaller than the buffer.
  return split_language_list(buffer, filled);
}

std::optional<std::string> default_locale_name() {
  std::u16string buffer(kLocaleNameUnits, u'\0');
  // The return counts the NUL, or is 0 on failure, which locale_name_from turns into none.
  const int returned = GetUserDefaultLocaleName(reinterpret_cast<wchar_t*>(buffer.data()), kLocaleNameUnits);
  return locale_name_from(buffer, returned);
}

}  // namespace

SystemLanguageSettings read_system_language_settings() {
  return {preferred_ui_languages(), default_locale_name()};
}

}  // namespace words
