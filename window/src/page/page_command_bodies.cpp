/*
 * Builds PageCommands whose bodies forward each page call to its page function along with one set
 * of services. Every lambda captures the same shared pointer, so copying the commands copies
 * pointers, not the services. The ready body is passed through unchanged.
 */
#include "window/src/page/page_command_bodies.h"

#include <memory>
#include <utility>

#include "window/src/page/history_commands.h"
#include "window/src/page/settings_actions.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/welcome_view.h"

namespace window {

PageCommands page_command_bodies(PageServices services, ReadyBody ready) {
  // One shared copy, so that the bodies stay cheap to copy.
  auto shared = std::make_shared<const PageServices>(std::move(services));
  // Each lambda converts implicitly to its CommandBody. The designated initializers must follow
  // the member order of PageCommands.
  return PageCommands{
      .settings = [shared](const AppState& state) { return settings(state, *shared); },
      .welcome = [shared](const AppState& state) { return welcome(state, *shared); },
      .history = [shared](const AppState& state,
                          const std::string& query) { return history(state, query, *shared); },
      .act = [shared](const AppState& state,
                      const std::string& action) { return act(state, action, *shared); },
      .copy_history = [shared](const AppState& state,
                               std::int64_t id) { return copy_history(state, id, *shared); },
      .finish_welcome = [shared](
                            const AppState& state,
                            const shell::Window& window) { return finish_welcome(state, window, *shared); },
      .ready = std::move(ready),
  };
}

}  // namespace window
