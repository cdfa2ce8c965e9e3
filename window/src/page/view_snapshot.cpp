#include "window/src/page/view_snapshot.h"

#include "window/services/settings_file.h"

namespace window {

ViewSnapshot take_view_snapshot(const AppState& state, const PageServices& services) {
  ViewSnapshot snapshot;
  snapshot.settings = services::load_settings(state.dirs.settings_dir);
  snapshot.status = services.core_request(state.dirs.port_dir, services::CoreCommand::Status);
  snapshot.devices = services.list_input_devices();
  return snapshot;
}

}  // namespace window
