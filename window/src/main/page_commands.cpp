#include "window/src/main/page_commands.h"

#include "window/src/main/first_show.h"

namespace window {

PageCommands page_commands() {
  // The views and their actions are not built yet; the page gets an error
  // answer for them and still shows itself through `ready`.
  auto later = [](auto&&...) -> Answer { return std::unexpected(std::string("not available yet")); };
  return PageCommands{
      .settings = later,
      .welcome = later,
      .history = later,
      .act = later,
      .copy_history = later,
      .finish_welcome = later,
      .ready = [](const shell::Window& window) { return ready(window); },
  };
}

}  // namespace window
