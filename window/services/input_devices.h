// The machine's microphones, as the settings and welcome views offer them.
#pragma once

#include <string>
#include <vector>

#include "window/services/capture_endpoints.h"

namespace services {

struct InputDevice {
  // What the settings store in `mic`.
  std::string id;
  // The friendly name; empty when it cannot be read.
  std::string name;

  bool operator==(const InputDevice&) const = default;
};

// The devices of what the system told: endpoints without a readable id are
// left out, a missing or malformed text becomes empty, and the devices whose
// id equals the default id move to the front, the order otherwise kept.
std::vector<InputDevice> input_devices_from(const CaptureEndpoints& system);

// The active capture devices, default first; empty when none can be listed.
std::vector<InputDevice> list_input_devices();

}  // namespace services
