#include "window/src/page/settings_actions.h"

#include <array>
#include <utility>

#include "core/src/history/clear_history.h"
#include "core/src/history/history.h"
#include "window/services/settings_file.h"
#include "window/src/page/build_settings.h"
#include "window/src/page/choices.h"
#include "window/src/page/history_commands.h"

namespace window {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kModes = {{
    {"mode:tap", "tap"},
    {"mode:both", "both"},
    {"mode:hold", "hold"},
}};

using Flag = bool services::Settings::*;

constexpr std::array<std::pair<std::string_view, Flag>, 5> kToggles = {{
    {"toggle:muted", &services::Settings::muted},
    {"toggle:submits", &services::Settings::submits},
    {"toggle:paragraphs", &services::Settings::paragraphs},
    {"toggle:keeps_history", &services::Settings::keeps_history},
    {"toggle:confirm_cancel", &services::Settings::confirm_cancel},
}};

// The argument after `prefix`, when the action starts with it.
std::optional<std::string_view> argument_after(std::string_view action, std::string_view prefix) {
  if (!action.starts_with(prefix)) return std::nullopt;
  return action.substr(prefix.size());
}

void tell_core(const AppState& state, const PageServices& services, services::CoreCommand command) {
  (void)services.core_request(state.dirs.port_dir, command);
}

}  // namespace

std::expected<void, std::string> apply_action(services::Settings& settings, std::string_view action) {
  for (const auto& [name, mode] : kModes) {
    if (action == name) {
      settings.shortcut_mode = std::string(mode);
      return {};
    }
  }
  if (action == "mic:default") {
    settings.mic.reset();
    return {};
  }
  for (const auto& [name, flag] : kToggles) {
    if (action == name) {
      settings.*flag = !(settings.*flag);
      return {};
    }
  }
  if (auto device = argument_after(action, "mic:")) {
    settings.mic = std::string(*device);
    return {};
  }
  if (auto id = argument_after(action, "pill:")) {
    const auto choice = find_pill_choice(*id);
    if (!choice) return std::unexpected("unknown pill option: " + std::string(*id));
    settings.pill = std::string(choice->id);
    return {};
  }
  if (auto id = argument_after(action, "shortcut:")) {
    const auto choice = find_shortcut_choice(*id);
    if (!choice) return std::unexpected("unknown shortcut: " + std::string(*id));
    settings.shortcut =
        services::ShortcutConfig{.kind = "modifier", .key_code = choice->key_code, .modifiers = 0};
    return {};
  }
  return std::unexpected("unknown action: " + std::string(action));
}

Answer act(const AppState& state, const std::string& action, const PageServices& services) {
  if (action == "check-updates") {
    tell_core(state, services, services::CoreCommand::CheckUpdate);
    return null_answer();
  }
  if (action == "author" || action == "about") {
    services.open_web_page(action == "author" ? kMakerWebAddress : kProductWebAddress);
    return null_answer();
  }
  // The save is told what this load saw, not what the file reads by then: a
  // file that a writer finishes meanwhile was still not read.
  auto loaded = services::load_settings_and_source(state.dirs.settings_dir);
  if (auto applied = apply_action(loaded.settings, action); !applied)
    return std::unexpected(std::move(applied.error()));
  if (auto saved = services::save_settings(state.dirs.settings_dir, loaded.settings, loaded.source); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  if (action == "toggle:keeps_history" && !loaded.settings.keeps_history) {
    history::History store(history_database(state));
    (void)history::clear_history(store);
  }
  tell_core(state, services, services::CoreCommand::Reload);
  return null_answer();
}

Answer finish_welcome(const AppState& state, const shell::Window& window, const PageServices& services) {
  auto loaded = services::load_settings_and_source(state.dirs.settings_dir);
  loaded.settings.welcomed = true;
  if (auto saved = services::save_settings(state.dirs.settings_dir, loaded.settings, loaded.source); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  tell_core(state, services, services::CoreCommand::Reload);
  (void)window.close();
  return null_answer();
}

}  // namespace window
