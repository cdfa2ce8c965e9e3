#include <windows.h>

#include <algorithm>
#include <limits>

#include "window/services/files.h"
#include "window/services/os_error.h"

namespace services {
namespace {

std::error_code last_error() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// Closes the handle when the scope ends, unless release() took it.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

 private:
  HANDLE handle_;
};

// Every other program may go on reading, writing, renaming or deleting the
// file meanwhile, as on POSIX: the core replaces these files while we read.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::unexpected(last_error());
  std::string content;
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::unexpected(last_error());
    if (read == 0) break;
    content.append(buffer, read);
  }
  return content;
}

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path,
                                                   std::string_view bytes) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::unexpected(os_error_text(last_error()));
  while (!bytes.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
      return std::unexpected(os_error_text(last_error()));
    }
    if (written == 0) return std::unexpected("failed to write whole buffer");
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file.get())) return std::unexpected(os_error_text(last_error()));
  if (!CloseHandle(file.release())) return std::unexpected(os_error_text(last_error()));
  return {};
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(os_error_text(last_error()));
  }
  return {};
}

unsigned long current_process_id() {
  return GetCurrentProcessId();
}

}  // namespace services
