#include "window/services/os_error.h"

#include "window/services/system_message.h"

namespace services {

std::string os_error_text(std::error_code code) {
  // The system's codes get the system's own message; others (the C library's
  // errno values that the standard library reports on Windows) their own.
  const std::string message =
      code.category() == std::system_category() ? system_message(code.value()) : code.message();
  return message + " (os error " + std::to_string(code.value()) + ")";
}

}  // namespace services
