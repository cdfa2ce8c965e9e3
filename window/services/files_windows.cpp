#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "text/os_error.h"
#include "window/services/files.h"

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
  FileHandle(FileHandle&& other) noexcept : handle_(other.release()) {}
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

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::unexpected(last_error());
  // Only a plain disk file is read: a folder, a pipe or a device is refused
  // before a byte is read.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return std::unexpected(last_error());
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  const auto too_large = std::make_error_code(std::errc::file_too_large);
  const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return std::unexpected(too_large);

  std::string content;
  content.reserve(static_cast<std::size_t>(size));
  char buffer[16384];
  for (;;) {
    // One byte past the bound tells a file that grew while it was read.
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, max_bytes - content.size() + 1));
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, wanted, &read, nullptr)) return std::unexpected(last_error());
    if (read == 0) break;
    if (read > max_bytes - content.size()) return std::unexpected(too_large);
    content.append(buffer, read);
  }
  return content;
}

namespace {

// Writes all of `bytes`, flushes them to the disk and closes the file.
std::expected<void, std::string> write_all_synced(FileHandle& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
      return std::unexpected(text::os_error_text(last_error()));
    }
    if (written == 0) return std::unexpected("failed to write whole buffer");
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file.get())) return std::unexpected(text::os_error_text(last_error()));
  if (!CloseHandle(file.release())) return std::unexpected(text::os_error_text(last_error()));
  return {};
}

// write_all_synced into the file at `path`; a file that could not be written
// whole is closed and removed, so that no part of it is left.
std::expected<void, std::string> write_whole_or_remove(FileHandle& file, const std::filesystem::path& path,
                                                       std::string_view bytes) {
  auto written = write_all_synced(file, bytes);
  if (!written) {
    if (file.valid()) CloseHandle(file.release());
    remove_file(path);
  }
  return written;
}

// A new file that did not exist before; CREATE_NEW never opens what a planted
// link points at.
HANDLE create_exclusively(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// The file at `path`, emptied for writing. What stands there is opened itself,
// never what a link points at (the reparse-point flag), and a link or a file
// with other names is removed and replaced by a new file. A plain file is
// reused, not removed: Windows keeps a removed file's name taken while anyone
// (a reader, a scanner) still holds it open.
std::expected<FileHandle, std::error_code> open_emptied(const std::filesystem::path& path) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return std::unexpected(last_error());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return std::unexpected(last_error());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1) {
    CloseHandle(file.release());
    if (!DeleteFileW(path.c_str())) return std::unexpected(last_error());
    FileHandle created(create_exclusively(path));
    if (!created.valid()) return std::unexpected(last_error());
    return std::expected<FileHandle, std::error_code>(std::in_place, created.release());
  }
  if (!SetEndOfFile(file.get())) return std::unexpected(last_error());
  return std::expected<FileHandle, std::error_code>(std::in_place, file.release());
}

}  // namespace

std::expected<void, std::string> write_new_file_synced(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       const std::filesystem::path& /*permissions_from*/) {
  auto file = open_emptied(path);
  if (!file) return std::unexpected(text::os_error_text(file.error()));
  return write_whole_or_remove(*file, path, bytes);
}

std::expected<void, std::string> copy_file_synced(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) {
  // The source is read whole first: a settings file is small and bounded.
  auto text = read_file(from, std::numeric_limits<std::size_t>::max());
  if (!text) return std::unexpected(text::os_error_text(text.error()));
  FileHandle file(create_exclusively(to));
  if (!file.valid()) return std::unexpected(text::os_error_text(last_error()));
  return write_whole_or_remove(file, to, *text);
}

void remove_file(const std::filesystem::path& path) {
  (void)DeleteFileW(path.c_str());
}

void let_owner_read_and_write(const std::filesystem::path& /*path*/) {}

void flush_folder(const std::filesystem::path& /*folder*/) {}

std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(text::os_error_text(last_error()));
  }
  return {};
}

unsigned long current_process_id() {
  return GetCurrentProcessId();
}

}  // namespace services
