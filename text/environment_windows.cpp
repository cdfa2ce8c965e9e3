#include <windows.h>

#include <string>

#include "text/environment.h"
#include "text/utf16.h"

namespace text {

std::optional<std::string> environment_variable(std::string_view name) {
  const std::u16string wide_name = utf16::from_utf8(name);
  const auto* key = reinterpret_cast<const wchar_t*>(wide_name.c_str());
  std::u16string value(64, u'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(key, reinterpret_cast<wchar_t*>(value.data()),
                                                 static_cast<DWORD>(value.size()));
    // An empty value returns 0 too, without an error.
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.resize(length);  // the size asked for, terminating unit included
  }
  // A value with an unpaired surrogate is not valid Unicode: it is not
  // carried as text (a caller reads it as unset).
  return utf16::to_utf8(value);
}

}  // namespace text
