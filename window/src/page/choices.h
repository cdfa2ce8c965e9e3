// The fixed choices that the settings and welcome views offer and that `act`
// applies: the dictation shortcuts, the shortcut modes, the on/off
// preferences, the positions of the indicator and the microphone. A choice's
// action is "<kind>:<id>"; the rows are built from these tables and the
// actions applied through them, so a name is written once.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "window/services/modifier_keys.h"
#include "window/services/settings.h"

namespace window {

// Every choice's action is its kind, a colon and its id.
struct ShortcutChoice {
  static constexpr std::string_view kind = "shortcut";
  std::string_view id;
  services::ModifierKey key;  // its code is stored with kind "modifier"; its label is shown
};

struct ModeChoice {
  static constexpr std::string_view kind = "mode";
  std::string_view id;     // the stored shortcut_mode
  std::string_view label;  // translated
};

struct ToggleChoice {
  static constexpr std::string_view kind = "toggle";
  std::string_view id;     // the field's key in settings.json
  std::string_view label;  // translated
  bool services::Settings::*flag;
  // The keys the preference is about, shown as the row's detail; such a
  // label's U+2318 is spelled "Ctrl+". Empty when none.
  std::string_view keys = {};
};

struct PillChoice {
  static constexpr std::string_view kind = "pill";
  std::string_view id;
  std::string_view label;  // shown unchanged in every language
};

// The microphone's choices are the system default and each capture device,
// by its id.
struct MicChoice {
  static constexpr std::string_view kind = "mic";
  static constexpr std::string_view default_id = "default";
};

// The keys offered, in the order shown. A table of its own beside the
// shortcut label's services::kModifierKeys, whose codes and labels it uses:
// that one also names left Super, which is labelled but not offered.
inline constexpr std::array<ShortcutChoice, 5> kShortcutChoices = {{
    {"right-alt", services::kRightAlt},
    {"left-alt", services::kLeftAlt},
    {"right-ctrl", services::kRightCtrl},
    {"left-ctrl", services::kLeftCtrl},
    {"right-super", services::kRightSuper},
}};

// The welcome view offers the first four shortcuts only.
inline constexpr std::span<const ShortcutChoice> kShortcutPresets{kShortcutChoices.data(), 4};

inline constexpr std::array<ModeChoice, 3> kModeChoices = {{
    {services::kHoldOrTapMode, "Hold or tap"},
    {"hold", "Hold to talk"},
    {"tap", "Tap to start and stop"},
}};

inline constexpr std::array<ToggleChoice, 5> kToggleChoices = {{
    {"confirm_cancel", "Confirm before cancelling", &services::Settings::confirm_cancel, "Esc x2"},
    {"submits", "Press Return after typing", &services::Settings::submits},
    {"paragraphs", "Paragraphs", &services::Settings::paragraphs},
    {"keeps_history", "Keep history", &services::Settings::keeps_history},
    {"muted", "Mute sounds", &services::Settings::muted},
}};

inline constexpr std::array<PillChoice, 4> kPillChoices = {{
    {services::kBottomPill, "Bottom center"},
    {"top", "Top center"},
    {"top-right", "Top right"},
    {"hidden", "Hidden"},
}};

// The rows that open something rather than choose.
inline constexpr std::string_view kCheckUpdatesAction = "check-updates";
inline constexpr std::string_view kAboutAction = "about";
inline constexpr std::string_view kAuthorAction = "author";

// "<kind>:<id>".
std::string action_of(std::string_view kind, std::string_view id);
template <typename Choice>
std::string action_of(const Choice& choice) {
  return action_of(Choice::kind, choice.id);
}

// The id in an action of this kind; none for an action of another kind.
std::optional<std::string_view> id_in(std::string_view action, std::string_view kind);

// Ids are compared exactly.
template <typename Choice, std::size_t N>
std::optional<Choice> find_choice(const std::array<Choice, N>& table, std::string_view id) {
  for (const Choice& choice : table) {
    if (choice.id == id) return choice;
  }
  return std::nullopt;
}

// True when `shortcut` is this choice: kind exactly "modifier" and the same
// key code; the modifier mask plays no part.
bool shortcut_is(const services::ShortcutConfig& shortcut, const ShortcutChoice& choice);

// Whether the record holds the choice: a shortcut as shortcut_is, a mode when
// it is the effective one (no mode set counts as "both"), a toggle when its
// field is true, an indicator position when `pill` is its id exactly.
bool is_chosen(const services::Settings& settings, const ShortcutChoice& choice);
bool is_chosen(const services::Settings& settings, const ModeChoice& choice);
bool is_chosen(const services::Settings& settings, const ToggleChoice& choice);
bool is_chosen(const services::Settings& settings, const PillChoice& choice);

// What choosing does to the record: a shortcut becomes kind "modifier" with
// its key code and no modifiers, a toggle flips its field, a mode and a
// position are stored by id.
void apply_choice(services::Settings& settings, const ShortcutChoice& choice);
void apply_choice(services::Settings& settings, const ModeChoice& choice);
void apply_choice(services::Settings& settings, const ToggleChoice& choice);
void apply_choice(services::Settings& settings, const PillChoice& choice);
// The default id clears `mic`; any other is stored as the device's.
void apply_mic_choice(services::Settings& settings, std::string_view id);

}  // namespace window
