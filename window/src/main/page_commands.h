// The page commands of the program as it stands.
#pragma once

#include "window/src/page/dispatch.h"

namespace window {

PageCommands page_commands();

}  // namespace window
