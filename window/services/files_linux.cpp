#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "window/services/files.h"
#include "window/services/os_error.h"

namespace services {
namespace {

std::error_code last_error() {
  return std::error_code(errno, std::system_category());
}

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto error = last_error();
      ::close(fd);
      return std::unexpected(error);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path,
                                                   std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_error_text(last_error()));
  const auto fail = [fd](std::string text) -> std::expected<void, std::string> {
    ::close(fd);
    return std::unexpected(std::move(text));
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(last_error()));
    }
    if (n == 0) return fail("failed to write whole buffer");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) return fail(os_error_text(last_error()));
  // A failing close may be the first report of a lost write.
  if (::close(fd) != 0) return std::unexpected(os_error_text(last_error()));
  return {};
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(os_error_text(last_error()));
  return {};
}

unsigned long current_process_id() {
  return static_cast<unsigned long>(::getpid());
}

}  // namespace services
