// What the platform's audio system tells about its capture endpoints: the
// layer under the capture-device list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace services {

// One active capture endpoint as the system lists it. Either text is missing
// when the system could not give it.
struct CaptureEndpoint {
  std::optional<std::string> id;
  std::optional<std::string> name;
};

struct CaptureEndpoints {
  // The default capture endpoint's id; nothing when there is none or it could
  // not be read.
  std::optional<std::string> default_id;
  // The active capture endpoints in the system's order; nothing when they
  // could not be listed at all.
  std::optional<std::vector<CaptureEndpoint>> endpoints;
};

// Asks the system once. Never fails: what it cannot learn is left out. On
// Linux this asks the PulseAudio server (PipeWire serves the same protocol):
// sources that are neither a sink's monitor nor unplugged, id = source name,
// name = description.
CaptureEndpoints read_capture_endpoints();

}  // namespace services
