#include "window/src/page/choices.h"

namespace window {

std::optional<ShortcutChoice> find_shortcut_choice(std::string_view id) {
  for (const ShortcutChoice& choice : kShortcutChoices) {
    if (choice.id == id) return choice;
  }
  return std::nullopt;
}

std::optional<PillChoice> find_pill_choice(std::string_view id) {
  for (const PillChoice& choice : kPillChoices) {
    if (choice.id == id) return choice;
  }
  return std::nullopt;
}

bool shortcut_is(const services::ShortcutConfig& shortcut, const ShortcutChoice& choice) {
  return shortcut.kind == "modifier" && shortcut.key_code == choice.key_code;
}

}  // namespace window
