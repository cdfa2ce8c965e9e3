#include "window/src/main/file_size_limit.h"

namespace window {

void treat_file_size_limit_as_error() {
  // Windows has no file-size signal: a write past a quota already fails with
  // its error.
}

}  // namespace window
