#include <fcntl.h>
#include <unistd.h>

#include "core/src/history/empty_file.h"

namespace history {

void create_empty_file(const std::filesystem::path& path) noexcept {
  // POSIX files are always shared; O_EXCL gives create-new.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (descriptor >= 0) ::close(descriptor);
}

}  // namespace history
