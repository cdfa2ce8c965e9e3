#include "window/src/main/page_commands.h"

#include "window/src/main/first_show.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/system_page_services.h"

namespace window {

PageCommands page_commands() {
  PageCommands commands = page_command_bodies(system_page_services());
  commands.ready = [](const shell::Window& window) { return ready(window); };
  return commands;
}

}  // namespace window
