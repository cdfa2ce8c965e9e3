#include <cstdint>
#include <span>

#include "window/config/window_icon.h"

namespace config {

// The 256 x 256 PNG compiled into the program (see CMakeLists.txt).
extern const std::span<const std::uint8_t> embedded_window_icon_png;

std::optional<std::vector<std::uint8_t>> load_window_icon() {
  if (embedded_window_icon_png.empty()) return std::nullopt;
  return std::vector<std::uint8_t>(embedded_window_icon_png.begin(), embedded_window_icon_png.end());
}

}  // namespace config
