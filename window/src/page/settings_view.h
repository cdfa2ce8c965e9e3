// The settings view's page model: the menu, line by line, and the labels of
// the tab bar and the history view. Everything the view shows is decided here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "window/services/core_response.h"
#include "window/services/input_devices.h"
#include "window/services/settings.h"
#include "window/src/page/app_state.h"
#include "window/src/page/build_settings.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"
#include "words/src/lib/words.h"

namespace window {

struct SettingsSeparator {
  bool operator==(const SettingsSeparator&) const = default;
};

struct SettingsRow {
  std::string title;
  std::optional<std::string> detail;
  std::optional<std::string> action;
  bool checked = false;

  // A row is clicked for its action: the status row and the section headers,
  // which have none, are disabled.
  bool enabled() const { return action.has_value(); }

  bool operator==(const SettingsRow&) const = default;
};

using SettingsLine = std::variant<SettingsSeparator, SettingsRow>;

struct SettingsLabels {
  std::string settings_tab;
  std::string history_tab;
  std::string search_placeholder;
  std::string empty_history;
  std::string copied;
};

struct SettingsView {
  SettingsLabels labels;
  std::vector<SettingsLine> lines;
};

SettingsRow make_row(std::string_view title, std::optional<std::string> detail, bool checked,
                     std::optional<std::string_view> action);

// Every U+2026 at the end removed, nothing else.
std::string without_trailing_ellipses(std::string text);

// Every U+2318 replaced by "Ctrl+".
std::string with_ctrl_for_command_sign(std::string_view text);

// The view of one snapshot: the preferences, the core's status reply (none
// when it did not answer) and the capture devices.
SettingsView build_settings_view(const services::Settings& settings,
                                 const std::optional<services::Response>& status,
                                 const std::vector<services::InputDevice>& devices,
                                 const words::Words& ui_words);

// Compact JSON: labels, then lines; rows with kind, title, detail, enabled,
// checked, action.
std::string settings_view_json(const SettingsView& view);

// The view of a snapshot taken now (see take_view_snapshot), as its JSON.
Answer settings(const AppState& state, const PageServices& services);

}  // namespace window
