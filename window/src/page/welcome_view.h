// The first-run welcome view's page model: the greeting, the checklist of what
// dictation needs (voice model, microphone, shortcut), the shortcut presets
// and the try-it box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window/services/core_response.h"
#include "window/services/input_devices.h"
#include "window/services/settings.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"
#include "words/src/lib/words.h"

namespace window {

struct ShortcutPreset {
  std::string id;
  std::string label;
  bool active = false;
};

struct WelcomeView {
  std::string title;
  std::string tagline;
  std::string subtitle;
  std::string model_title;
  std::string model_detail;
  bool model_ready = false;
  std::uint8_t model_percent = 0;
  std::string mic_title;
  std::string mic_detail;
  bool mic_ready = false;
  std::string shortcut_title;
  std::string shortcut_detail;
  bool shortcut_ready = false;
  std::string shortcut_label;
  std::vector<ShortcutPreset> shortcuts;
  std::string try_title;
  std::string try_placeholder;
  std::string all_set;
  std::string done_label;
  std::string skip_label;
};

// The view of one snapshot. Any status reply counts, whatever its `ok`.
WelcomeView build_welcome_view(const services::Settings& settings,
                               const std::optional<services::Response>& status,
                               const std::vector<services::InputDevice>& devices,
                               const words::Words& ui_words);

std::string welcome_view_json(const WelcomeView& view);

// The view of a snapshot taken now (see take_view_snapshot), as its JSON.
Answer welcome(const AppState& state, const PageServices& services);

}  // namespace window
