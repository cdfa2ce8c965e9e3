// The text of an operating-system error: the system's message for the code,
// then " (os error <code>)".
#pragma once

#include <string>
#include <system_error>

namespace text {

std::string os_error_text(const std::error_code& error);

}  // namespace text
