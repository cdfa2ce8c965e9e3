// The fixed choices that the settings and welcome views offer and that `act`
// accepts: the dictation shortcuts and the positions of the indicator.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "window/services/settings.h"

namespace window {

struct ShortcutChoice {
  std::string_view id;
  std::string_view label;  // shown unchanged in every language
  std::uint16_t key_code;  // stored with kind "modifier"
};

struct PillChoice {
  std::string_view id;
  std::string_view label;  // shown unchanged in every language
};

inline constexpr std::array<ShortcutChoice, 5> kShortcutChoices = {{
    {"right-alt", "Right Alt", 61},
    {"left-alt", "Left Alt", 58},
    {"right-ctrl", "Right Ctrl", 62},
    {"left-ctrl", "Left Ctrl", 59},
    {"right-super", "Right Super", 54},
}};

// The welcome view offers the first four shortcuts only.
inline constexpr std::span<const ShortcutChoice> kShortcutPresets{kShortcutChoices.data(), 4};

inline constexpr std::array<PillChoice, 4> kPillChoices = {{
    {"bottom", "Bottom center"},
    {"top", "Top center"},
    {"top-right", "Top right"},
    {"hidden", "Hidden"},
}};

// Ids are compared exactly.
std::optional<ShortcutChoice> find_shortcut_choice(std::string_view id);
std::optional<PillChoice> find_pill_choice(std::string_view id);

// True when `shortcut` is this choice: kind exactly "modifier" and the same
// key code; the modifier mask plays no part.
bool shortcut_is(const services::ShortcutConfig& shortcut, const ShortcutChoice& choice);

}  // namespace window
