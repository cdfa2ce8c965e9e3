// The program's application icon, as the platform stores it with the executable.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace config {

// The window icon as PNG file bytes; nothing when it cannot be loaded.
std::optional<std::vector<std::uint8_t>> load_window_icon();

}  // namespace config
