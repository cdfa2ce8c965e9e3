// What the user changes in the window: one action string of a clicked row or
// preset (`act`), and the end of the first-run welcome (`finish_welcome`).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/window.h"
#include "window/services/settings.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"

namespace window {

// Applies a preference action (a mode, a microphone, a toggle, an indicator
// position or a shortcut) to the record. The error text when the action is
// not one of them or names an id outside its table.
std::expected<void, std::string> apply_action(services::Settings& settings, std::string_view action);

// "check-updates" asks the core to look for an update; "about" and "author"
// open the product's and the maker's web sites; neither reads the preferences.
// Every other recognised action changes the loaded preferences, saves them
// (also when nothing changed), wipes the history when it turned history
// keeping off, and tells the core to reload. Null, or the error text: of the
// action, of the save (then nothing else happens), or of the wipe (the save
// and the reload stand).
Answer act(const AppState& state, const std::string& action, const PageServices& services);

// Records that the welcome has been seen, tells the core to reload and closes
// the window. Null, or the error text of the save (then nothing else happens).
Answer finish_welcome(const AppState& state, const shell::Window& window, const PageServices& services);

}  // namespace window
