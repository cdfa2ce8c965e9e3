// The services' name for the shared os-error text (see text/os_error.h).
#pragma once

#include "text/os_error.h"

namespace services {

using text::os_error_text;

}  // namespace services
