/*
 * Takes errno messages from the standard library's system category.
 */
#include <system_error>

#include "text/system_message.h"

namespace text {

std::string system_message(int code) {
  return std::system_category().message(code);
}

}  // namespace text
