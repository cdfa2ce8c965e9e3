#include "window/src/page/view_snapshot.h"

#include <future>
#include <system_error>

#include "window/services/settings_file.h"

namespace window {

ViewSnapshot take_view_snapshot(const AppState& state, const PageServices& services) {
  ViewSnapshot snapshot;
  snapshot.settings = services::load_settings(state.dirs.settings_dir);
  // The core and the sound server may each use up their whole time-out; asked
  // side by side, the view waits for the slower of the two only.
  std::future<std::vector<services::InputDevice>> devices;
  try {
    devices = std::async(std::launch::async, [&services] { return services.list_input_devices(); });
  } catch (const std::system_error&) {
    // No thread to be had: one after the other, then.
  }
  snapshot.status = services.core_request(state.dirs.port_dir, services::CoreCommand::Status);
  snapshot.devices = devices.valid() ? devices.get() : services.list_input_devices();
  return snapshot;
}

}  // namespace window
