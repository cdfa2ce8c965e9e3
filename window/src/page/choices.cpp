/*
 * Builds and parses the "<kind>:<id>" action strings, and for each choice type tests whether a
 * settings record holds that choice or writes it into the record. Because is_chosen and
 * apply_choice are overloaded on the choice type, a caller that has found a choice in its table
 * can both mark and apply it without switching on the kind.
 */
#include "window/src/page/choices.h"

namespace window {

std::string action_of(std::string_view kind, std::string_view id) {
  std::string action;
  action.reserve(kind.size() + 1 + id.size());
  // The reserve is exact: kind "mode" and id "tap" give "mode:tap", which is 4 + 1 + 3 = 8
  // characters.
  return action.append(kind).append(":").append(id);
}

std::optional<std::string_view> id_in(std::string_view action, std::string_view kind) {
  // The size test comes first so that action[kind.size()] stays in range. "mode" and "modest" are
  // refused for kind "mode", while "mode:" passes and yields an empty id.
  if (action.size() <= kind.size() || !action.starts_with(kind) || action[kind.size()] != ':') {
    return std::nullopt;
  }
  return action.substr(kind.size() + 1);
}

bool shortcut_is(const services::ShortcutConfig& shortcut, const ShortcutChoice& choice) {
  return shortcut.kind == services::kModifierKind && shortcut.key_code == choice.key.code;
}

bool is_chosen(const services::Settings& settings, const ShortcutChoice& choice) {
  return shortcut_is(settings.shortcut, choice);
}

bool is_chosen(const services::Settings& settings, const ModeChoice& choice) {
  const std::optional<std::string>& mode = settings.shortcut_mode;
  // An unset mode compares as kHoldOrTapMode, so on a fresh record the first mode row counts as
  // chosen.
  return (mode ? std::string_view(*mode) : services::kHoldOrTapMode) == choice.id;
}

bool is_chosen(const services::Settings& settings, const ToggleChoice& choice) {
  return settings.*choice.flag;
}

bool is_chosen(const services::Settings& settings, const PillChoice& choice) {
  return settings.pill == choice.id;
}

void apply_choice(services::Settings& settings, const ShortcutChoice& choice) {
  // Any earlier modifier mask is dropped.
  settings.shortcut = services::ShortcutConfig{
      .kind = std::string(services::kModifierKind), .key_code = choice.key.code, .modifiers = 0};
}

void apply_choice(services::Settings& settings, const ModeChoice& choice) {
  settings.shortcut_mode = std::string(choice.id);
}

void apply_choice(services::Settings& settings, const ToggleChoice& choice) {
  // Applying the same toggle twice restores the field.
  settings.*choice.flag = !(settings.*choice.flag);
}

void apply_choice(services::Settings& settings, const PillChoice& choice) {
  settings.pill = std::string(choice.id);
}

void apply_mic_choice(services::Settings& settings, std::string_view id) {
  // Only the exact default id clears the field; every other id, even an empty one, is stored.
  if (id == MicChoice::default_id) {
    settings.mic.reset();
  } else {
    settings.mic = std::string(id);
  }
}

}  // namespace window
