#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "text/os_error.h"
#include "window/services/files.h"

namespace services {
namespace {

std::error_code last_error() {
  return std::error_code(errno, std::system_category());
}

std::error_code error_of(std::errc code) {
  return std::make_error_code(code);
}

// Closes its descriptor when it goes, unless release() handed it back.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

struct OpenFile {
  Descriptor fd;
  struct stat info;
};

// A regular file opened for reading, with its status. Opening never waits,
// whatever the path names (a FIFO without a writer, a device), and anything
// but a regular file is refused before a byte is read.
std::expected<OpenFile, std::error_code> open_regular(const std::filesystem::path& path, int extra_flags) {
  OpenFile file{Descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags)),
                {}};
  if (!file.fd.valid()) return std::unexpected(last_error());
  if (::fstat(file.fd.get(), &file.info) != 0) return std::unexpected(last_error());
  if (S_ISDIR(file.info.st_mode)) return std::unexpected(error_of(std::errc::is_a_directory));
  if (!S_ISREG(file.info.st_mode)) return std::unexpected(error_of(std::errc::invalid_argument));
  return file;
}

// Writes all of `bytes`; the error text otherwise.
std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(text::os_error_text(last_error()));
    }
    if (n == 0) return std::unexpected("failed to write whole buffer");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Flushes and closes a file this process has just written; the error text
// otherwise.
std::expected<void, std::string> sync_and_close(Descriptor& fd) {
  if (::fsync(fd.get()) != 0) return std::unexpected(text::os_error_text(last_error()));
  // A failing close may be the first report of a lost write.
  if (::close(fd.release()) != 0) return std::unexpected(text::os_error_text(last_error()));
  return {};
}

int create_exclusively(const std::filesystem::path& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

constexpr mode_t kPermissionBits = 0777;

// What every file this layer makes or keeps lets its owner do, whatever the
// file it stands for allowed: read back what was written, and replace it.
mode_t with_owner_read_write(mode_t permissions) {
  return permissions | S_IRUSR | S_IWUSR;
}

// A new file for writing, with exactly `permissions` before anything is
// written to it, or with the default of new files. Created with those bits,
// the umask can only take some away, never add any; the fchmod gives them back.
std::expected<Descriptor, std::string> create_new_file(const std::filesystem::path& path,
                                                       std::optional<mode_t> permissions) {
  Descriptor fd(create_exclusively(path, permissions.value_or(0666)));
  if (!fd.valid()) return std::unexpected(text::os_error_text(last_error()));
  if (permissions && ::fchmod(fd.get(), *permissions) != 0) {
    auto failed = std::unexpected(text::os_error_text(last_error()));
    remove_file(path);
    return failed;
  }
  return fd;
}

// The permission bits of the regular file at `path`, through a link; none
// when nothing of the kind is there.
std::optional<mode_t> permissions_of(const std::filesystem::path& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return info.st_mode & kPermissionBits;
}

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::size_t max_bytes) {
  auto opened = open_regular(path, 0);
  if (!opened) return std::unexpected(opened.error());
  const auto& [fd, info] = *opened;
  const auto too_large = error_of(std::errc::file_too_large);
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return std::unexpected(too_large);

  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    // One byte past the bound is enough to know that the file is too large,
    // also when it grows while it is read.
    const std::size_t wanted = std::min(sizeof buffer, max_bytes - content.size() + 1);
    const ssize_t n = ::read(fd.get(), buffer, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > max_bytes - content.size()) return std::unexpected(too_large);
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

std::expected<void, std::string> write_new_file_synced(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       const std::filesystem::path& permissions_from) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(text::os_error_text(last_error()));
  auto fd = create_new_file(path, permissions_of(permissions_from).transform(with_owner_read_write));
  if (!fd) return std::unexpected(std::move(fd.error()));
  auto written = write_all(fd->get(), bytes);
  if (written) written = sync_and_close(*fd);
  if (!written) remove_file(path);
  return written;
}

std::expected<void, std::string> copy_file_synced(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) {
  auto opened = open_regular(from, O_NOFOLLOW);
  if (!opened) return std::unexpected(text::os_error_text(opened.error()));
  const auto& [source, info] = *opened;
  auto created = create_new_file(to, with_owner_read_write(info.st_mode & kPermissionBits));
  if (!created) return std::unexpected(std::move(created.error()));
  Descriptor& target = *created;

  const auto copied = [&]() -> std::expected<void, std::string> {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(source.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(text::os_error_text(last_error()));
      }
      if (n == 0) return sync_and_close(target);
      if (auto written = write_all(target.get(), std::string_view(buffer, static_cast<std::size_t>(n)));
          !written)
        return written;
    }
  }();
  if (!copied) remove_file(to);
  return copied;
}

void remove_file(const std::filesystem::path& path) {
  (void)::unlink(path.c_str());
}

void let_owner_read_and_write(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const mode_t permissions = info.st_mode & kPermissionBits;
  const mode_t wanted = with_owner_read_write(permissions);
  // Never through a link that has taken the name's place meanwhile.
  if (wanted != permissions) (void)::fchmodat(AT_FDCWD, path.c_str(), wanted, AT_SYMLINK_NOFOLLOW);
}

void flush_folder(const std::filesystem::path& folder) {
  // A folder is opened for reading to be flushed; one that its owner may only
  // enter and write cannot be.
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) (void)::fsync(fd.get());
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from,
                                              const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(text::os_error_text(last_error()));
  // Without this a power cut can bring back the old name.
  flush_folder(to.parent_path());
  return {};
}

unsigned long current_process_id() {
  return static_cast<unsigned long>(::getpid());
}

}  // namespace services
