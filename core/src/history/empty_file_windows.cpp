#include <windows.h>

#include "core/src/history/empty_file.h"

namespace history {

void create_empty_file(const std::filesystem::path& path) noexcept {
  // Shared like the files SQLite and the core open, so that nobody is locked
  // out for the moment it stays open.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace history
