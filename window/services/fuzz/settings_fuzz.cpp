// Arbitrary text as settings.json: reading must not crash, and a record that
// reads must come back the same after writing it out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "window/services/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = services::settings_from_json(text);
  if (!settings) return 0;
  auto again = services::settings_from_json(services::settings_to_json(*settings) + "\n");
  if (!again || !(*again == *settings)) std::abort();
  return 0;
}
