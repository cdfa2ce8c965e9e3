// The system's own message for an error code of the platform's kind (errno
// on Linux, GetLastError on Windows), as UTF-8 text.
#pragma once

#include <string>

namespace text {

std::string system_message(int code);

}  // namespace text
