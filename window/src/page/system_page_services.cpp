/*
 * Builds the PageServices that the running program uses, with each member bound to the system's
 * implementation.
 */
#include "window/src/page/system_page_services.h"

#include "window/services/clipboard.h"
#include "window/services/core_link.h"
#include "window/services/input_devices.h"
#include "window/src/page/open_web_page.h"

namespace window {

PageServices system_page_services() {
  return PageServices{
      .core_request = services::core_request,
      .list_input_devices = services::list_input_devices,
      .copy_to_clipboard = services::copy_to_clipboard,
      .open_web_page = open_web_page,
      .clock = [] { return std::chrono::system_clock::now(); },
  };
}

}  // namespace window
