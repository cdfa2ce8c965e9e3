// The modifier keys that a shortcut of kind "modifier" names by key code. The
// codes are the core's (the Mac's virtual key codes); the labels name the PC
// keys in the same place and are shown unchanged in every language.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace services {

struct ModifierKey {
  std::uint16_t code;
  std::string_view label;
};

inline constexpr ModifierKey kRightSuper{54, "Right Super"};
inline constexpr ModifierKey kLeftSuper{55, "Left Super"};
inline constexpr ModifierKey kLeftAlt{58, "Left Alt"};
inline constexpr ModifierKey kLeftCtrl{59, "Left Ctrl"};
inline constexpr ModifierKey kRightAlt{61, "Right Alt"};
inline constexpr ModifierKey kRightCtrl{62, "Right Ctrl"};

// Every key with a label. 56, 57 and 60 (Shift, Caps Lock, right Shift) have
// none: such a shortcut is labelled by its number. The views' shortcut choices
// are a table of their own over these keys: they leave out left Super.
inline constexpr std::array kModifierKeys{kRightSuper, kLeftSuper, kLeftAlt,
                                          kLeftCtrl,   kRightAlt,  kRightCtrl};

}  // namespace services
