#pragma once

#include <string>
#include <system_error>

namespace history {

// The system's message for the error, then " (os error <code>)".
std::string os_error_text(const std::error_code& error);

}  // namespace history
