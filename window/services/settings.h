// The preferences record shared with the core, with its defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/services/modifier_keys.h"

namespace services {

// The stored texts that the defaults hold; the views offer them by the same
// texts, among others.
inline constexpr std::string_view kModifierKind = "modifier";
inline constexpr std::string_view kHoldOrTapMode = "both";  // also what no mode counts as
inline constexpr std::string_view kBottomPill = "bottom";

// The dictation shortcut. kind "modifier": one modifier key given by key_code;
// "fn": the Fn key; other kinds are carried as they are.
struct ShortcutConfig {
  std::string kind{kModifierKind};
  std::uint16_t key_code = kRightAlt.code;
  std::uint64_t modifiers = 0;

  bool operator==(const ShortcutConfig&) const = default;
};

// One dictionary correction; only carried.
struct HeardEntry {
  std::string heard;
  std::string word;

  bool operator==(const HeardEntry&) const = default;
};

// Fields in the order of the file's keys. The member initialisers are the
// defaults. polish, paragraphs_always, paragraphs_never, words, heard and
// updates belong to the core and are only carried.
struct Settings {
  ShortcutConfig shortcut;
  std::optional<std::string> shortcut_mode{kHoldOrTapMode};
  bool confirm_cancel = true;
  bool submits = false;
  bool keeps_history = true;
  bool polish = false;
  bool paragraphs = true;
  std::vector<std::string> paragraphs_always;
  std::vector<std::string> paragraphs_never;
  bool muted = false;
  // A capture device id; none means the system's default device.
  std::optional<std::string> mic;
  std::vector<std::string> words;
  std::vector<HeardEntry> heard;
  std::string pill{kBottomPill};
  bool updates = true;
  bool welcomed = false;

  bool operator==(const Settings&) const = default;
};

Settings default_settings();

}  // namespace services
