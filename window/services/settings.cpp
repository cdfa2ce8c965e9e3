/*
 * The defaults are whatever Settings' member initialisers hold.
 */
#include "window/services/settings.h"

namespace services {

Settings default_settings() {
  return Settings{};
}

}  // namespace services
