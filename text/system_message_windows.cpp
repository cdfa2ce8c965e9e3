#include <windows.h>

#include <string>

#include "text/system_message.h"
#include "text/utf16.h"

namespace text {

std::string system_message(int code) {
  // The wide form: the narrow one speaks the ANSI code page, not UTF-8.
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "Unknown error";
  std::u16string units(buffer, buffer + length);
  LocalFree(buffer);
  // The system ends its messages with a line break.
  while (!units.empty() && (units.back() == u'\r' || units.back() == u'\n' || units.back() == u' ')) {
    units.pop_back();
  }
  return utf16::to_utf8_replacing(units);
}

}  // namespace text
