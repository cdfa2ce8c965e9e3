/*
 * Builds the program's page commands from the system's page services, with first_show's ready as
 * the ready body.
 */
#include "window/src/main/page_commands.h"

#include "window/src/main/first_show.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/system_page_services.h"

namespace window {

PageCommands page_commands() {
  return page_command_bodies(system_page_services(), ready);
}

}  // namespace window
