#include "window/src/page/settings_actions.h"

#include "core/history_store.h"
#include "window/services/settings_file.h"
#include "window/src/page/build_settings.h"
#include "window/src/page/choices.h"
#include "window/src/page/history_commands.h"

namespace window {
namespace {

void tell_core(const AppState& state, const PageServices& services, services::CoreCommand command) {
  (void)services.core_request(state.dirs.port_dir, command);
}

}  // namespace

std::expected<void, std::string> apply_action(services::Settings& settings, std::string_view action) {
  if (auto id = id_in(action, ModeChoice::kind)) {
    if (const auto choice = find_choice(kModeChoices, *id)) {
      apply_choice(settings, *choice);
      return {};
    }
  }
  if (auto id = id_in(action, ToggleChoice::kind)) {
    if (const auto choice = find_choice(kToggleChoices, *id)) {
      apply_choice(settings, *choice);
      return {};
    }
  }
  if (auto id = id_in(action, MicChoice::kind)) {
    apply_mic_choice(settings, *id);
    return {};
  }
  if (auto id = id_in(action, PillChoice::kind)) {
    const auto choice = find_choice(kPillChoices, *id);
    if (!choice) return std::unexpected("unknown pill option: " + std::string(*id));
    apply_choice(settings, *choice);
    return {};
  }
  if (auto id = id_in(action, ShortcutChoice::kind)) {
    const auto choice = find_choice(kShortcutChoices, *id);
    if (!choice) return std::unexpected("unknown shortcut: " + std::string(*id));
    apply_choice(settings, *choice);
    return {};
  }
  return std::unexpected("unknown action: " + std::string(action));
}

Answer act(const AppState& state, const std::string& action, const PageServices& services) {
  if (action == kCheckUpdatesAction) {
    tell_core(state, services, services::CoreCommand::CheckUpdate);
    return null_answer();
  }
  if (action == kAuthorAction || action == kAboutAction) {
    services.open_web_page(action == kAuthorAction ? kMakerWebAddress : kProductWebAddress);
    return null_answer();
  }
  // The save is told what this load saw, not what the file reads by then: a
  // file that a writer finishes meanwhile was still not read.
  auto loaded = services::load_settings_and_source(state.dirs.settings_dir);
  const bool kept_history = loaded.settings.keeps_history;
  if (auto applied = apply_action(loaded.settings, action); !applied)
    return std::unexpected(std::move(applied.error()));
  if (auto saved = services::save_settings(state.dirs.settings_dir, loaded.settings, loaded.source); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  // Only the keeps_history toggle turns history keeping off. The view says
  // that this erases the history, so a failed wipe is answered, not passed
  // off as done; the saved preference stands and the core reloads it all the
  // same.
  std::expected<void, std::string> wiped;
  if (kept_history && !loaded.settings.keeps_history) {
    wiped = history::clear_history(history_database(state));
  }
  tell_core(state, services, services::CoreCommand::Reload);
  if (!wiped) return std::unexpected(std::move(wiped.error()));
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
