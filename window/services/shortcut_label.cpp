#include "window/services/shortcut_label.h"

#include <array>
#include <string>
#include <utility>

namespace services {

std::string shortcut_label(const ShortcutConfig& shortcut) {
  if (shortcut.kind == "fn") return "Fn";
  if (shortcut.kind == "modifier") {
    // The core's key codes (the Mac's virtual key codes), named after the PC
    // keys in the same place.
    static constexpr std::array<std::pair<std::uint16_t, const char*>, 6> kNames = {{
        {54, "Right Super"},
        {55, "Left Super"},
        {58, "Left Alt"},
        {59, "Left Ctrl"},
        {61, "Right Alt"},
        {62, "Right Ctrl"},
    }};
    for (const auto& [code, name] : kNames) {
      if (code == shortcut.key_code) return name;
    }
  }
  return "Key " + std::to_string(shortcut.key_code);
}

}  // namespace services
