// What the settings and welcome views are built from: one reading of the
// preferences, the core's status and the capture devices.
#pragma once

#include <optional>
#include <vector>

#include "window/services/core_response.h"
#include "window/services/input_devices.h"
#include "window/services/settings.h"
#include "window/src/page/app_state.h"
#include "window/src/page/page_services.h"

namespace window {

struct ViewSnapshot {
  services::Settings settings;
  std::optional<services::Response> status;  // none when the core did not answer
  std::vector<services::InputDevice> devices;
};

// Loads the preferences, then asks the core for its status once while the
// capture devices are listed on a second thread; returns when both are done.
ViewSnapshot take_view_snapshot(const AppState& state, const PageServices& services);

}  // namespace window
