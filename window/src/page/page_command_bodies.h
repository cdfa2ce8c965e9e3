// The bodies of the page commands over a set of services, with the `ready`
// body that belongs to the window's first showing.
#pragma once

#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"

namespace window {

PageCommands page_command_bodies(PageServices services, ReadyBody ready);

}  // namespace window
