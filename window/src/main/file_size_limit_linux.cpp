#include <signal.h>

#include "window/src/main/file_size_limit.h"

namespace window {

void treat_file_size_limit_as_error() {
  // Ignored, the signal leaves the write to fail with EFBIG.
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace window
