// The process's file-size limit (RLIMIT_FSIZE) as an error, not as death.
#pragma once

namespace window {

// From now on a write past the limit fails with its error ("File too large")
// like any other failed write, instead of ending the process by SIGXFSZ.
void treat_file_size_limit_as_error();

}  // namespace window
