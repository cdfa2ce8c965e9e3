/*
 * Turns the system's capture endpoints into the list the views show, with the default device
 * first; list_input_devices just reads the system and passes it here.
 */
#include "window/services/input_devices.h"

#include <algorithm>

#include "text/utf8.h"

namespace services {
namespace {

// A text that is not valid UTF-8 is no text.
std::string clean(const std::string& text) {
  return utf8::valid(text) ? text : std::string();
}

}  // namespace

std::vector<InputDevice> input_devices_from(const CaptureEndpoints& system) {
  std::vector<InputDevice> devices;
  if (!system.endpoints) return devices;
  for (const auto& endpoint : *system.endpoints) {
    if (!endpoint.id) continue;
    devices.push_back({clean(*endpoint.id), endpoint.name ? clean(*endpoint.name) : std::string()});
  }
  if (devices.size() >= 2 && system.default_id) {
    // Cleaned like the ids, so an invalid default id becomes empty and matches devices whose ids
    // were cleaned to empty.
    const std::string default_id = clean(*system.default_id);
    std::stable_sort(devices.begin(), devices.end(), [&](const InputDevice& a, const InputDevice& b) {
      // Matches sort before non-matches, so ids [a, d, b] with default d become [d, a, b].
      return (a.id == default_id) > (b.id == default_id);
    });
  }
  return devices;
}

std::vector<InputDevice> list_input_devices() {
  return input_devices_from(read_capture_endpoints());
}

}  // namespace services
