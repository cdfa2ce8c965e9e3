/*
 * Builds the settings menu as an ordered list of rows and separators from one preferences record,
 * the core's status reply and the capture devices, then writes it as JSON for the page.
 * build_settings_view walks the choice tables in a fixed section order: status, shortcut, modes,
 * toggles, indicator, microphone, then the update, about and author rows. It marks each row
 * checked through is_chosen and gives it the action string from action_of. Rows without an action
 * serve as headers. settings takes a single snapshot, so the preferences, the status and the
 * devices that one answer shows are read together.
 */
#include "window/src/page/settings_view.h"

#include "json/json.h"
#include "window/services/shortcut_label.h"
#include "window/src/page/choices.h"
#include "window/src/page/view_snapshot.h"

namespace window {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kCommandSign = "\u2318";

// The reply must be present and ok for phase and model to show; a missing field falls back to
// "idle" or "ready". With phase "listening" and model "loading" the row reads "... · listening
// (loading)". No reply and a reply with ok false both give the translated not-running text.
std::string status_text(const std::optional<services::Response>& status, const words::Words& ui_words) {
  if (status && status->ok) {
    return "Pell \u00b7 " + status->phase.value_or("idle") + " (" + status->model.value_or("ready") + ")";
  }
  return words::translate(ui_words, "Pell is not running");
}

// A header never has an action, so enabled() is false and the page cannot click it; it is never
// checked.
SettingsRow header_row(std::string_view title, std::optional<std::string> detail = std::nullopt) {
  return make_row(title, std::move(detail), false, std::nullopt);
}

}  // namespace

// The action is copied only when given, and its absence is what disables the row. The detail is
// moved in, not copied.
SettingsRow make_row(std::string_view title, std::optional<std::string> detail, bool checked,
                     std::optional<std::string_view> action) {
  SettingsRow row;
  row.title = std::string(title);
  row.detail = std::move(detail);
  if (action) row.action = std::string(*action);
  row.checked = checked;
  return row;
}

// The loop repeats, so two trailing ellipses are both removed; an ellipsis anywhere else stays.
// Resizing by kEllipsis.size() bytes is sound because ends_with has just matched exactly those
// bytes.
std::string without_trailing_ellipses(std::string text) {
  while (text.ends_with(kEllipsis)) text.resize(text.size() - kEllipsis.size());
  return text;
}

// Copies the text between signs and appends "Ctrl+" for each sign found. The cursor then jumps
// past the sign's full byte length, so no part of a multi-byte sign is copied. Empty text skips
// the loop and returns empty. The reserve is only a starting size, because each replacement may
// grow the output.
std::string with_ctrl_for_command_sign(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t found = text.find(kCommandSign, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, found - at)).append("Ctrl+");
    at = found + kCommandSign.size();
  }
  return out;
}

SettingsView build_settings_view(const services::Settings& settings,
                                 const std::optional<services::Response>& status,
                                 const std::vector<services::InputDevice>& devices,
                                 const words::Words& ui_words) {
  // tr holds ui_words by reference, so it is valid only during this call.
  auto tr = [&ui_words](std::string_view key) { return words::translate(ui_words, key); };
  SettingsView view;
  std::vector<SettingsLine>& lines = view.lines;
  lines.reserve(32 + devices.size());

  // The status row always comes first and is disabled.
  lines.push_back(header_row(status_text(status, ui_words)));
  lines.push_back(SettingsSeparator{});

  // The header's detail is the label of the stored shortcut. The choice rows below it use their
  // table labels untranslated.
  lines.push_back(header_row(tr("Shortcut"), services::shortcut_label(settings.shortcut)));
  for (const ShortcutChoice& choice : kShortcutChoices) {
    lines.push_back(make_row(choice.key.label, std::nullopt, is_chosen(settings, choice), action_of(choice)));
  }
  lines.push_back(SettingsSeparator{});

  for (const ModeChoice& choice : kModeChoices) {
    lines.push_back(make_row(tr(choice.label), std::nullopt, is_chosen(settings, choice), action_of(choice)));
  }
  lines.push_back(SettingsSeparator{});

  for (const ToggleChoice& choice : kToggleChoices) {
    std::optional<std::string> keys;
    std::string title = tr(choice.label);
    // A toggle with keys shows them as the detail and has its translated title's command sign
    // rewritten. A toggle without keys keeps its translated title unchanged and has no detail.
    if (!choice.keys.empty()) {
      keys = std::string(choice.keys);
      title = with_ctrl_for_command_sign(title);
    }
    lines.push_back(make_row(title, std::move(keys), is_chosen(settings, choice), action_of(choice)));
  }
  lines.push_back(SettingsSeparator{});

  lines.push_back(header_row(tr("Indicator")));
  for (const PillChoice& choice : kPillChoices) {
    lines.push_back(make_row(choice.label, std::nullopt, is_chosen(settings, choice), action_of(choice)));
  }
  lines.push_back(SettingsSeparator{});

  lines.push_back(header_row(tr("Microphone")));
  // System default is checked exactly when no microphone is stored.
  lines.push_back(make_row(tr("System default"), std::nullopt, !settings.mic.has_value(),
                           action_of(MicChoice::kind, MicChoice::default_id)));
  for (const services::InputDevice& device : devices) {
    // A device is checked when its id equals the stored one. If the stored id belongs to a device
    // that is not listed, no microphone row is checked at all.
    lines.push_back(make_row(device.name, std::nullopt, settings.mic == device.id,
                             action_of(MicChoice::kind, device.id)));
  }
  lines.push_back(SettingsSeparator{});

  // The detail is the reply's update_available, and it is empty when the core did not answer. Like
  // the rows after it, this row is always enabled because it has an action.
  lines.push_back(make_row(tr("Check for Updates"), status ? status->update_available : std::nullopt, false,
                           kCheckUpdatesAction));
  lines.push_back(make_row("Pell " + std::string(kProgramVersion), std::nullopt, false, kAboutAction));
  lines.push_back(make_row("Made by Ardwin", std::nullopt, false, kAuthorAction));

  // Trailing ellipses are stripped from the two tab labels only; the other labels keep their
  // translation as is.
  view.labels.settings_tab = without_trailing_ellipses(tr("Settings"));
  view.labels.history_tab = without_trailing_ellipses(tr("History"));
  view.labels.search_placeholder = tr("Search");
  view.labels.empty_history = tr("No dictations yet");
  view.labels.copied = tr("COPIED");
  return view;
}

// The labels object is written before the lines array. A separator carries only its kind. Detail
// and action are written as null when absent, and enabled is derived from the action at write
// time.
std::string settings_view_json(const SettingsView& view) {
  json::Writer out;
  out.begin_object().key("labels").begin_object();
  out.key("settingsTab").string(view.labels.settings_tab);
  out.key("historyTab").string(view.labels.history_tab);
  out.key("searchPlaceholder").string(view.labels.search_placeholder);
  out.key("emptyHistory").string(view.labels.empty_history);
  out.key("copied").string(view.labels.copied);
  out.end_object().key("lines").begin_array();
  for (const SettingsLine& line : view.lines) {
    out.begin_object();
    if (const auto* row = std::get_if<SettingsRow>(&line)) {
      out.key("kind").string("row");
      out.key("title").string(row->title);
      out.key("detail").string_or_null(row->detail);
      out.key("enabled").boolean(row->enabled());
      out.key("checked").boolean(row->checked);
      out.key("action").string_or_null(row->action);
    } else {
      out.key("kind").string("separator");
    }
    out.end_object();
  }
  out.end_array().end_object();
  return out.take();
}

// Translation uses state.ui_words; everything else comes from the one snapshot.
Answer settings(const AppState& state, const PageServices& services) {
  const ViewSnapshot snapshot = take_view_snapshot(state, services);
  return settings_view_json(
      build_settings_view(snapshot.settings, snapshot.status, snapshot.devices, state.ui_words));
}

}  // namespace window
