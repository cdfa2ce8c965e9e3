#include <windows.h>

#include <string>

#include "text/utf16.h"
#include "window/src/page/command_line.h"
#include "window/src/page/open_web_page.h"

namespace window {
namespace {

// Explorer from the Windows folder by its full path: a bare name would be
// looked up in the working folder first, where anyone could put one.
std::u16string explorer_path() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string path(reinterpret_cast<const char16_t*>(folder), length);
  if (path.back() != u'\\') path += u'\\';
  return path + u"explorer.exe";
}

}  // namespace

void open_web_page(std::string_view address) {
  const std::u16string program = explorer_path();
  if (program.empty()) return;
  // The address is the one argument; no shell reads it.
  std::u16string line = command_line(program, utf16::from_utf8(address));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The environment and the working folder are this process's. No handle is
  // inherited: Explorer is a window program that reads no standard stream,
  // and inheriting would hand it every inheritable handle of this process.
  if (!CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                      reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return;  // nothing opens; the caller is not told
  }
  // Not waited for.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace window
