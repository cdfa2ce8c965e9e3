/*
 * Tests the welcome view in two ways. The first test pins the exact JSON of the default view with
 * the core down, in English and in German. Table-driven tests then fix how build_welcome_view
 * picks the voice-model line, the microphone and the shortcut detail, label, presets and
 * placeholder. The last test ties each preset to the settings row and apply_action of the same id.
 */
#include "window/src/page/welcome_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "window/src/page/page_command_bodies.h"
#include "window/src/page/settings_actions.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using testing::PageFixture;

// The key order follows welcome_view_json exactly, since the whole string is compared.
constexpr std::string_view kDefaultEnglish =
    R"({"title":"Hi, I'm Pell","tagline":"Talk. It types.",)"
    R"("subtitle":"Hold a key, say what you want to write, let go: your words land where your cursor is.",)"
    R"j("modelTitle":"Voice model","modelDetail":"Downloading voice model… (0%)","modelReady":false,)j"
    R"("modelPercent":0,"micTitle":"Microphone","micDetail":"Plug one in, or pick one in Settings",)"
    R"("micReady":false,"shortcutTitle":"Shortcut","shortcutDetail":"Starting keyboard watcher…",)"
    R"("shortcutReady":false,"shortcutLabel":"Right Alt","shortcuts":[)"
    R"({"id":"right-alt","label":"Right Alt","active":true},{"id":"left-alt","label":"Left Alt","active":false},)"
    R"({"id":"right-ctrl","label":"Right Ctrl","active":false},)"
    R"({"id":"left-ctrl","label":"Left Ctrl","active":false}],)"
    R"("tryTitle":"Try it","tryPlaceholder":"Hold Right Alt to talk, or tap it to start and stop",)"
    R"("allSet":"You're all set!","doneLabel":"Done","skipLabel":"Later"})";

// Several values here stay in English (subtitle, modelDetail, shortcutDetail, allSet, doneLabel,
// skipLabel). The test pins that mixed output, not a full German text.
constexpr std::string_view kDefaultGerman =
    R"({"title":"Hallo, ich bin Pell","tagline":"Sprich. Pell tippt.",)"
    R"("subtitle":"Hold a key, say what you want to write, let go: your words land where your cursor is.",)"
    R"j("modelTitle":"Sprachmodell","modelDetail":"Downloading voice model… (0%)","modelReady":false,)j"
    R"("modelPercent":0,"micTitle":"Mikrofon","micDetail":"Schließ eins an oder wähl eins in den Einstellungen",)"
    R"("micReady":false,"shortcutTitle":"Kurzbefehl","shortcutDetail":"Starting keyboard watcher…",)"
    R"("shortcutReady":false,"shortcutLabel":"Right Alt","shortcuts":[)"
    R"({"id":"right-alt","label":"Right Alt","active":true},{"id":"left-alt","label":"Left Alt","active":false},)"
    R"({"id":"right-ctrl","label":"Right Ctrl","active":false},)"
    R"({"id":"left-ctrl","label":"Left Ctrl","active":false}],)"
    R"("tryTitle":"Probier es aus",)"
    R"("tryPlaceholder":"Halte Right Alt zum Sprechen, oder tipp einmal zum Starten und Stoppen",)"
    R"("allSet":"You're all set!","doneLabel":"Done","skipLabel":"Later"})";

// Loaded once at namespace scope and shared by every test that builds a view directly.
const words::Words kEnglish = words::load_words("pell", "en");

class WelcomeCommand : public PageFixture {};

// The core link points at a core that never answers, so status is absent and the model reads as
// downloading at 0%.
TEST_F(WelcomeCommand, DefaultViewWithTheCoreDownIsExact) {
  EXPECT_EQ(invoke(page_command_bodies(with_core_link(), no_first_showing), "welcome"),
            Answer(std::string(kDefaultEnglish)));
  // The language switch only takes effect for views built after it, so the commands are built
  // again.
  use_language("de");
  EXPECT_EQ(invoke(page_command_bodies(with_core_link(), no_first_showing), "welcome"),
            Answer(std::string(kDefaultGerman)));
  // Showing the welcome view must not create a settings file.
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

// Each case gives a status reply and the expected detail, ready flag and percent.
TEST(WelcomeView, VoiceModelFollowsTheCoreAnswer) {
  struct Case {
    std::optional<services::Response> reply;
    std::string detail;
    bool ready;
    int percent;
  };
  // The cases trace the rules in turn. No reply, or a reply without a model, reads as downloading
  // at 0%. ok=false does not stop "ready" from being ready. Matching is case-sensitive, so "Ready"
  // still downloads. The percent is taken as-is even when ready or above 100, for example 255.
  const Case cases[] = {
      {std::nullopt, "Downloading voice model… (0%)", false, 0},
      {services::Response{.ok = true}, "Downloading voice model… (0%)", false, 0},
      {services::Response{.ok = false, .model = "ready"}, "Ready, offline.", true, 0},
      {services::Response{.ok = true, .model = "ready", .model_percent = 37}, "Ready, offline.", true, 37},
      {services::Response{.ok = true, .model = "Ready", .model_percent = 12},
       "Downloading voice model… (12%)", false, 12},
      {services::Response{.ok = true, .model = "missing", .model_percent = 255},
       "Downloading voice model… (255%)", false, 255},
      {services::Response{.ok = true, .model = "failed", .model_percent = 40},
       "The download stopped. Check your connection.", false, 40},
      {services::Response{.ok = true, .model = "loading"}, "Waking the voice model…", false, 0},
  };
  for (const Case& c : cases) {
    // Default settings and no devices keep the other sections fixed, so only the model fields
    // vary.
    const WelcomeView view = build_welcome_view(services::default_settings(), c.reply, {}, kEnglish);
    EXPECT_EQ(view.model_detail, c.detail);
    EXPECT_EQ(view.model_ready, c.ready) << c.detail;
    EXPECT_EQ(view.model_percent, c.percent) << c.detail;
  }
}

// With no chosen mic the first device wins. With a chosen id the first device with that id wins,
// so the duplicate "twin" gives Twin A.
TEST(WelcomeView, MicrophoneIsTheChosenOrFirstDevice) {
  const std::vector<services::InputDevice> devices = {
      {"default-mic", "Default Mic"}, {"{0.0.1}:usb", "USB Mic"}, {"twin", "Twin A"}, {"twin", "Twin B"}};
  struct Case {
    std::optional<std::string> mic;
    std::vector<services::InputDevice> devices;
    std::string detail;
    bool ready;
  };
  const std::string plug = "Plug one in, or pick one in Settings";
  // An unknown or empty id, or an empty list, gives the plug-in hint and not ready. A device with
  // an empty name is still ready, with an empty detail.
  const Case cases[] = {
      {std::nullopt, devices, "Default Mic", true},
      {"{0.0.1}:usb", devices, "USB Mic", true},
      {"twin", devices, "Twin A", true},
      {"unplugged", devices, plug, false},
      {"", devices, plug, false},
      {std::nullopt, {}, plug, false},
      {std::nullopt, {{"nameless", ""}}, "", true},
  };
  for (const Case& c : cases) {
    services::Settings settings = services::default_settings();
    settings.mic = c.mic;
    const WelcomeView view = build_welcome_view(settings, std::nullopt, c.devices, kEnglish);
    EXPECT_EQ(view.mic_detail, c.detail) << c.mic.value_or("(none)");
    EXPECT_EQ(view.mic_ready, c.ready) << c.mic.value_or("(none)");
  }
}

TEST(WelcomeView, ShortcutDetailPresetsAndPlaceholder) {
  struct Case {
    const char* kind;
    std::uint16_t key_code;
    std::uint64_t modifiers;
    std::optional<std::string> backend;
    std::string label;
    std::string detail;
    std::vector<bool> active;
  };
  // The detail joins the label with a suffix for known backends. "Linux-X11" differs in case and
  // gets "Ready", as does an empty backend. With no backend the detail is the watcher hint.
  const Case cases[] = {
      {"modifier",
       61,
       0,
       std::nullopt,
       "Right Alt",
       "Starting keyboard watcher…",
       {true, false, false, false}},
      {"modifier", 61, 0, "linux-x11", "Right Alt", "Right Alt · X11", {true, false, false, false}},
      {"modifier", 58, 8, "linux-evdev", "Left Alt", "Left Alt · Linux", {false, true, false, false}},
      {"modifier",
       62,
       0,
       "linux-portal",
       "Right Ctrl",
       "Right Ctrl · Wayland Portal",
       {false, false, true, false}},
      {"modifier", 59, 0, "Linux-X11", "Left Ctrl", "Left Ctrl · Ready", {false, false, false, true}},
      {"modifier", 54, 0, "", "Right Super", "Right Super · Ready", {false, false, false, false}},
      {"fn", 59, 0, "mac", "Fn", "Fn · Ready", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    services::Settings settings = services::default_settings();
    settings.shortcut = {c.kind, c.key_code, c.modifiers};
    std::optional<services::Response> reply;
    // The reply carries ok=false on purpose: readiness depends only on whether a backend is
    // present.
    if (c.backend) reply = services::Response{.ok = false, .hotkey_backend = c.backend};
    const WelcomeView view = build_welcome_view(settings, reply, {}, kEnglish);
    EXPECT_EQ(view.shortcut_label, c.label);
    EXPECT_EQ(view.shortcut_detail, c.detail);
    // Even an empty backend string counts as ready, because only has_value is checked.
    EXPECT_EQ(view.shortcut_ready, c.backend.has_value()) << c.detail;
    EXPECT_EQ(view.try_placeholder, "Hold " + c.label + " to talk, or tap it to start and stop");
    std::vector<std::string> ids;
    std::vector<bool> active;
    for (const ShortcutPreset& preset : view.shortcuts) {
      ids.push_back(preset.id);
      active.push_back(preset.active);
    }
    // All four presets always appear in this order. A shortcut matching none of them, such as
    // Right Super or Fn, leaves every one inactive.
    EXPECT_THAT(ids, ElementsAre("right-alt", "left-alt", "right-ctrl", "left-ctrl"));
    EXPECT_EQ(active, c.active) << c.detail;
  }
}

// The page chooses a preset with the shortcut action of its id: the action
// that the settings view's row of that shortcut carries, and that makes the
// preset the active one.
TEST(WelcomeView, APresetIsChosenByTheShortcutActionOfItsId) {
  const services::Settings defaults = services::default_settings();
  const SettingsView settings_view = build_settings_view(defaults, std::nullopt, {}, kEnglish);
  const WelcomeView view = build_welcome_view(defaults, std::nullopt, {}, kEnglish);
  ASSERT_EQ(view.shortcuts.size(), 4u);
  for (const ShortcutPreset& preset : view.shortcuts) {
    const std::string action = "shortcut:" + preset.id;
    std::vector<std::string> rows;
    for (const SettingsLine& line : settings_view.lines) {
      const auto* row = std::get_if<SettingsRow>(&line);
      // Exactly one settings row must carry the action, and its title must be the preset's label.
      if (row && row->action == action) rows.push_back(row->title);
    }
    EXPECT_THAT(rows, ElementsAre(preset.label)) << action;

    services::Settings settings = defaults;
    // Starting from an Fn shortcut, which matches no preset, makes sure the preset becomes active
    // because of the action alone.
    settings.shortcut = {"fn", 3, 0};
    ASSERT_TRUE(apply_action(settings, action).has_value()) << action;
    std::vector<std::string> active;
    for (const ShortcutPreset& after : build_welcome_view(settings, std::nullopt, {}, kEnglish).shortcuts) {
      if (after.active) active.push_back(after.id);
    }
    EXPECT_THAT(active, ElementsAre(preset.id));
  }
}

}  // namespace
}  // namespace window
