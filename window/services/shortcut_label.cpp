/*
 * Gives the label for a shortcut: "Fn" for kind "fn", the known name for a modifier code, and
 * otherwise the generic "Key <code>".
 */
#include "window/services/shortcut_label.h"

#include <string>

#include "window/services/modifier_keys.h"

namespace services {

std::string shortcut_label(const ShortcutConfig& shortcut) {
  if (shortcut.kind == "fn") return "Fn";
  if (shortcut.kind == kModifierKind) {
    for (const ModifierKey& key : kModifierKeys) {
      if (key.code == shortcut.key_code) return std::string(key.label);
    }
  }
  // A modifier whose code is not in kModifierKeys also lands here; code 300 gives "Key 300".
  return "Key " + std::to_string(shortcut.key_code);
}

}  // namespace services
