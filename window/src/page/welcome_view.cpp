/*
 * Builds the welcome page's view from the settings, the core's status, the capture devices and the
 * UI words, then writes it as JSON. welcome() ties the steps together: it takes a ViewSnapshot,
 * whose status and devices are fetched side by side, builds the view from it and serializes it.
 * build_welcome_view fills each section in turn. The model line comes from the status, the
 * microphone from the settings and devices, and the shortcut detail from the settings and the
 * hotkey backend. The presets come from kShortcutPresets.
 */
#include "window/src/page/welcome_view.h"

#include <string_view>

#include "json/json.h"
#include "window/services/shortcut_label.h"
#include "window/src/page/choices.h"
#include "window/src/page/view_snapshot.h"

namespace window {
namespace {

struct ModelState {
  bool ready;
  std::string detail;
};

// A missing status, or a status without a model field, counts as "missing" and falls through to
// the download line. All matches are exact and case-sensitive, so "Ready" with 12% gives
// "Downloading voice model… (12%)".
ModelState model_state(const std::optional<services::Response>& status, std::uint8_t percent,
                       const words::Words& ui_words) {
  const std::string_view model = status && status->model ? std::string_view(*status->model) : "missing";
  if (model == "ready") return {true, words::translate(ui_words, "Ready, offline.")};
  if (model == "failed")
    return {false, words::translate(ui_words, "The download stopped. Check your connection.")};
  if (model == "loading") return {false, words::translate(ui_words, "Waking the voice model\u2026")};
  // percent is promoted to int by std::to_string, so 255 prints as "255", not as a character.
  return {false, words::translate(ui_words, "Downloading voice model\u2026") + " (" +
                     std::to_string(percent) + "%)"};
}

// Only the three exact names get their own suffix; any other value, including an empty one, shows
// "Ready". The suffixes are not translated.
std::string_view backend_suffix(std::string_view backend) {
  if (backend == "linux-x11") return "X11";
  if (backend == "linux-evdev") return "Linux";
  if (backend == "linux-portal") return "Wayland Portal";
  return "Ready";
}

// Presets are written in the order given, each with id, label and active.
void write_shortcut_presets(json::Writer& out, const std::vector<ShortcutPreset>& presets) {
  out.key("shortcuts").begin_array();
  for (const ShortcutPreset& preset : presets) {
    out.begin_object().key("id").string(preset.id).key("label").string(preset.label);
    out.key("active").boolean(preset.active).end_object();
  }
  out.end_array();
}

}  // namespace

WelcomeView build_welcome_view(const services::Settings& settings,
                               const std::optional<services::Response>& status,
                               const std::vector<services::InputDevice>& devices,
                               const words::Words& ui_words) {
  auto tr = [&ui_words](std::string_view key) { return words::translate(ui_words, key); };
  WelcomeView view;
  view.title = tr("Hi, I'm Pell");
  view.tagline = tr("Talk. It types.");
  view.subtitle = tr("Hold a key, say what you want to write, let go: your words land where your cursor is.");

  view.model_title = tr("Voice model");
  // The percent is read even when the model is ready or failed, and it is 0 when either the status
  // or its percent is absent.
  view.model_percent = status ? status->model_percent.value_or(0) : 0;
  ModelState model = model_state(status, view.model_percent, ui_words);
  view.model_ready = model.ready;
  view.model_detail = std::move(model.detail);

  view.mic_title = tr("Microphone");
  const services::InputDevice* chosen = nullptr;
  // With no mic chosen, the first device is taken. Otherwise the first device whose id matches is
  // taken, so duplicate ids resolve to the earliest one.
  for (const services::InputDevice& device : devices) {
    if (!settings.mic || device.id == *settings.mic) {
      chosen = &device;
      break;
    }
  }
  view.mic_ready = chosen != nullptr;
  view.mic_detail = chosen ? chosen->name : tr("Plug one in, or pick one in Settings");

  view.shortcut_title = tr("Shortcut");
  view.shortcut_label = services::shortcut_label(settings.shortcut);
  // Only the backend's presence matters; ok is not checked.
  if (status && status->hotkey_backend) {
    view.shortcut_ready = true;
    view.shortcut_detail =
        view.shortcut_label + " \u00b7 " + std::string(backend_suffix(*status->hotkey_backend));
  } else {
    view.shortcut_detail = tr("Starting keyboard watcher\u2026");
  }

  // Every preset is always listed. A shortcut that matches none leaves all of them inactive.
  for (const ShortcutChoice& choice : kShortcutPresets) {
    view.shortcuts.push_back(
        {std::string(choice.id), std::string(choice.key.label), shortcut_is(settings.shortcut, choice)});
  }

  view.try_title = tr("Try it");
  // The %@ in the text is replaced by the shortcut label, for example "Hold Right Alt to talk, …".
  view.try_placeholder = words::translate(ui_words, "Hold %@ to talk, or tap it to start and stop",
                                          {words::Text{view.shortcut_label}});
  view.all_set = tr("You're all set!");
  view.done_label = tr("Done");
  view.skip_label = tr("Later");
  return view;
}

// Keys are written in a fixed order, which the tests compare as an exact string.
std::string welcome_view_json(const WelcomeView& view) {
  json::Writer out;
  out.begin_object();
  out.key("title").string(view.title);
  out.key("tagline").string(view.tagline);
  out.key("subtitle").string(view.subtitle);
  out.key("modelTitle").string(view.model_title);
  out.key("modelDetail").string(view.model_detail);
  out.key("modelReady").boolean(view.model_ready);
  // Widened to the writer's 64-bit number type.
  out.key("modelPercent").number(static_cast<std::int64_t>(view.model_percent));
  out.key("micTitle").string(view.mic_title);
  out.key("micDetail").string(view.mic_detail);
  out.key("micReady").boolean(view.mic_ready);
  out.key("shortcutTitle").string(view.shortcut_title);
  out.key("shortcutDetail").string(view.shortcut_detail);
  out.key("shortcutReady").boolean(view.shortcut_ready);
  out.key("shortcutLabel").string(view.shortcut_label);
  write_shortcut_presets(out, view.shortcuts);
  out.key("tryTitle").string(view.try_title);
  out.key("tryPlaceholder").string(view.try_placeholder);
  out.key("allSet").string(view.all_set);
  out.key("doneLabel").string(view.done_label);
  out.key("skipLabel").string(view.skip_label);
  out.end_object();
  return out.take();
}

// Builds the view from the snapshot and writes it as JSON.
Answer welcome(const AppState& state, const PageServices& services) {
  const ViewSnapshot snapshot = take_view_snapshot(state, services);
  return welcome_view_json(
      build_welcome_view(snapshot.settings, snapshot.status, snapshot.devices, state.ui_words));
}

}  // namespace window
