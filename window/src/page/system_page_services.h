// The page commands' services as the running program has them.
#pragma once

#include "window/src/page/page_services.h"

namespace window {

// The core link, the machine's capture devices, the desktop clipboard, the
// default browser and the system clock.
PageServices system_page_services();

}  // namespace window
