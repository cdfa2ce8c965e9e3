/*
 * Maps an OS error code to the system's message text through std::system_category.
 */
#include <system_error>

#include "window/services/system_message.h"

namespace services {

std::string system_message(int code) {
  return std::system_category().message(code);
}

}  // namespace services
