#include "text/os_error.h"

#include "text/system_message.h"

namespace text {

std::string os_error_text(const std::error_code& error) {
  // The system's codes get the system's own message; others (the C library's
  // errno values that the standard library reports on Windows) their own.
  const std::string message =
      error.category() == std::system_category() ? system_message(error.value()) : error.message();
  return message + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace text
