// The bodies of the page commands over a set of services. `ready` belongs to
// the window's first showing and is left empty here.
#pragma once

#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"

namespace window {

PageCommands page_command_bodies(PageServices services);

}  // namespace window
