// Which PulseAudio sources the capture-device list offers.
#pragma once

#include <pulse/introspect.h>

namespace services {

// An active microphone: not a sink's monitor (that records what is played),
// and not a source whose active port reports its jack empty (unplugged).
bool is_active_microphone(const pa_source_info& source);

}  // namespace services
