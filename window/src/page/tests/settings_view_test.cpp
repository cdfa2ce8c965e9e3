/*
 * Checks build_settings_view and settings_view_json. The first turns preferences, the core's
 * status reply, the input devices and a set of translated words into a list of rows and
 * separators; the second writes that list, with its tab labels, as JSON. A row is checked when its
 * action matches the current preference, rows without an action are disabled, and the status line
 * and the update detail follow the reply. Two tests run the settings page command through the
 * dispatcher and compare the exact JSON. The others inspect rows through the helpers at the top,
 * which skip separators.
 */
#include "window/src/page/settings_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/src/page/page_command_bodies.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::PageFixture;
using ::testing::UnorderedElementsAre;

// Keeps only the rows and drops the separators, so positions counted in this list skip them.
std::vector<SettingsRow> rows_of(const SettingsView& view) {
  std::vector<SettingsRow> rows;
  for (const SettingsLine& line : view.lines) {
    if (const auto* row = std::get_if<SettingsRow>(&line)) rows.push_back(*row);
  }
  return rows;
}

// Gives the actions of the checked rows in view order. A checked row with no action is listed by
// its title, so it shows up in a comparison instead of vanishing.
std::vector<std::string> checked_actions(const SettingsView& view) {
  std::vector<std::string> actions;
  for (const SettingsRow& row : rows_of(view)) {
    if (row.checked) actions.push_back(row.action.value_or("(no action) " + row.title));
  }
  return actions;
}

// Returns the first row offering the action. When none does, the test fails here and gets an empty
// row, so the caller can go on comparing.
SettingsRow row_with_action(const SettingsView& view, std::string_view action) {
  for (const SettingsRow& row : rows_of(view)) {
    if (row.action == action) return row;
  }
  ADD_FAILURE() << "no row with action " << action;
  return {};
}

// Loaded once, in English, for every test that builds views directly.
const words::Words kEnglish = words::load_words("pell", "en");

// Builds a view with no core reply and no devices unless they are given.
SettingsView view_of(const services::Settings& settings, const std::optional<services::Response>& status = {},
                     const std::vector<services::InputDevice>& devices = {}) {
  return build_settings_view(settings, status, devices, kEnglish);
}

// The lines of the default view after its labels, with the given texts.
constexpr std::string_view kDefaultEnglish =
    R"({"labels":{"settingsTab":"Settings","historyTab":"History","searchPlaceholder":"Search",)"
    R"("emptyHistory":"No dictations yet","copied":"COPIED"},"lines":[)"
    R"({"kind":"row","title":"Pell is not running","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Shortcut","detail":"Right Alt","enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"Right Alt","detail":null,"enabled":true,"checked":true,"action":"shortcut:right-alt"},)"
    R"({"kind":"row","title":"Left Alt","detail":null,"enabled":true,"checked":false,"action":"shortcut:left-alt"},)"
    R"({"kind":"row","title":"Right Ctrl","detail":null,"enabled":true,"checked":false,)"
    R"("action":"shortcut:right-ctrl"},)"
    R"({"kind":"row","title":"Left Ctrl","detail":null,"enabled":true,"checked":false,"action":"shortcut:left-ctrl"},)"
    R"({"kind":"row","title":"Right Super","detail":null,"enabled":true,"checked":false,)"
    R"("action":"shortcut:right-super"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Hold or tap","detail":null,"enabled":true,"checked":true,"action":"mode:both"},)"
    R"({"kind":"row","title":"Hold to talk","detail":null,"enabled":true,"checked":false,"action":"mode:hold"},)"
    R"({"kind":"row","title":"Tap to start and stop","detail":null,"enabled":true,"checked":false,)"
    R"("action":"mode:tap"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Confirm before cancelling","detail":"Esc x2","enabled":true,"checked":true,)"
    R"("action":"toggle:confirm_cancel"},)"
    R"({"kind":"row","title":"Press Return after typing","detail":null,"enabled":true,"checked":false,)"
    R"("action":"toggle:submits"},)"
    R"({"kind":"row","title":"Paragraphs","detail":null,"enabled":true,"checked":true,)"
    R"("action":"toggle:paragraphs"},)"
    R"({"kind":"row","title":"Keep history","detail":null,"enabled":true,"checked":true,)"
    R"("action":"toggle:keeps_history"},)"
    R"({"kind":"row","title":"Mute sounds","detail":null,"enabled":true,"checked":false,"action":"toggle:muted"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Indicator","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"Bottom center","detail":null,"enabled":true,"checked":true,"action":"pill:bottom"},)"
    R"({"kind":"row","title":"Top center","detail":null,"enabled":true,"checked":false,"action":"pill:top"},)"
    R"({"kind":"row","title":"Top right","detail":null,"enabled":true,"checked":false,"action":"pill:top-right"},)"
    R"({"kind":"row","title":"Hidden","detail":null,"enabled":true,"checked":false,"action":"pill:hidden"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Microphone","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"System default","detail":null,"enabled":true,"checked":true,"action":"mic:default"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Check for Updates","detail":null,"enabled":true,"checked":false,)"
    R"("action":"check-updates"},)"
    R"({"kind":"row","title":"Pell 0.2.0","detail":null,"enabled":true,"checked":false,"action":"about"},)"
    R"({"kind":"row","title":"Made by Ardwin","detail":null,"enabled":true,"checked":false,"action":"author"}]})";

// The same view as the English one except for the translated titles and the copied label. Every
// other text, the tab labels included, stays in English.
constexpr std::string_view kDefaultGerman =
    R"({"labels":{"settingsTab":"Settings","historyTab":"History","searchPlaceholder":"Search",)"
    R"("emptyHistory":"No dictations yet","copied":"KOPIERT"},"lines":[)"
    R"({"kind":"row","title":"Pell is not running","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Kurzbefehl","detail":"Right Alt","enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"Right Alt","detail":null,"enabled":true,"checked":true,"action":"shortcut:right-alt"},)"
    R"({"kind":"row","title":"Left Alt","detail":null,"enabled":true,"checked":false,"action":"shortcut:left-alt"},)"
    R"({"kind":"row","title":"Right Ctrl","detail":null,"enabled":true,"checked":false,)"
    R"("action":"shortcut:right-ctrl"},)"
    R"({"kind":"row","title":"Left Ctrl","detail":null,"enabled":true,"checked":false,"action":"shortcut:left-ctrl"},)"
    R"({"kind":"row","title":"Right Super","detail":null,"enabled":true,"checked":false,)"
    R"("action":"shortcut:right-super"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Halten oder tippen","detail":null,"enabled":true,"checked":true,"action":"mode:both"},)"
    R"({"kind":"row","title":"Hold to talk","detail":null,"enabled":true,"checked":false,"action":"mode:hold"},)"
    R"({"kind":"row","title":"Tap to start and stop","detail":null,"enabled":true,"checked":false,)"
    R"("action":"mode:tap"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Vor dem Abbrechen bestätigen","detail":"Esc x2","enabled":true,"checked":true,)"
    R"("action":"toggle:confirm_cancel"},)"
    R"({"kind":"row","title":"Nach dem Tippen ↩ drücken","detail":null,"enabled":true,"checked":false,)"
    R"("action":"toggle:submits"},)"
    R"({"kind":"row","title":"Paragraphs","detail":null,"enabled":true,"checked":true,)"
    R"("action":"toggle:paragraphs"},)"
    R"({"kind":"row","title":"Keep history","detail":null,"enabled":true,"checked":true,)"
    R"("action":"toggle:keeps_history"},)"
    R"({"kind":"row","title":"Mute sounds","detail":null,"enabled":true,"checked":false,"action":"toggle:muted"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Indicator","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"Bottom center","detail":null,"enabled":true,"checked":true,"action":"pill:bottom"},)"
    R"({"kind":"row","title":"Top center","detail":null,"enabled":true,"checked":false,"action":"pill:top"},)"
    R"({"kind":"row","title":"Top right","detail":null,"enabled":true,"checked":false,"action":"pill:top-right"},)"
    R"({"kind":"row","title":"Hidden","detail":null,"enabled":true,"checked":false,"action":"pill:hidden"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Mikrofon","detail":null,"enabled":false,"checked":false,"action":null},)"
    R"({"kind":"row","title":"System default","detail":null,"enabled":true,"checked":true,"action":"mic:default"},)"
    R"({"kind":"separator"},)"
    R"({"kind":"row","title":"Nach Updates suchen","detail":null,"enabled":true,"checked":false,)"
    R"("action":"check-updates"},)"
    R"({"kind":"row","title":"Pell 0.2.0","detail":null,"enabled":true,"checked":false,"action":"about"},)"
    R"({"kind":"row","title":"Made by Ardwin","detail":null,"enabled":true,"checked":false,"action":"author"}]})";

class SettingsCommand : public PageFixture {};

// With the real core link and no port file, the status line reads as not running, and the page
// command answers the whole view as JSON.
TEST_F(SettingsCommand, DefaultViewWithTheCoreDownIsExact) {
  // No settings.json, no pell.port: the real core link finds no core.
  EXPECT_EQ(invoke(page_command_bodies(with_core_link(), no_first_showing), "settings"),
            Answer(std::string(kDefaultEnglish)));
  // Rebuilds the state over the same data folder, with German words.
  use_language("de");
  EXPECT_EQ(invoke(page_command_bodies(with_core_link(), no_first_showing), "settings"),
            Answer(std::string(kDefaultGerman)));
  // Only the scripted device listing logs anything. The real core link records nothing, so each
  // showing adds just one devices entry.
  EXPECT_THAT(calls, ElementsAre("devices", "devices"));
  // Showing the view must not create settings.json.
  EXPECT_FALSE(std::filesystem::exists(settings_file())) << "showing the view writes nothing";
}

// The settings command asks the core for its status once and lists the devices once. Their order
// is not fixed, since the two run on separate threads.
TEST_F(SettingsCommand, ReadsOneSnapshot) {
  // With core_reply left empty, the call still succeeds.
  EXPECT_TRUE(settings(state(), scripted()));
  EXPECT_THAT(calls, UnorderedElementsAre("status", "devices"));
}

TEST(SettingsView, StatusLineAndUpdateDetailFollowTheCoreAnswer) {
  struct Case {
    std::optional<services::Response> reply;
    std::string status;
    std::optional<std::string> update;
  };
  // An ok reply without phase or model reads idle (ready). A failed reply reads as not running,
  // yet still passes its update version to the check-updates detail. An empty version stays an
  // empty detail rather than none.
  const Case cases[] = {
      {std::nullopt, "Pell is not running", std::nullopt},
      {services::Response{.ok = true}, "Pell · idle (ready)", std::nullopt},
      {services::Response{.ok = true, .phase = "recording", .model = "missing"}, "Pell · recording (missing)",
       std::nullopt},
      {services::Response{.ok = false, .phase = "idle", .update_available = "0.3.0"}, "Pell is not running",
       "0.3.0"},
      {services::Response{.ok = true, .update_available = ""}, "Pell · idle (ready)", ""},
  };
  for (const Case& c : cases) {
    const SettingsView view = view_of(services::default_settings(), c.reply);
    // In each case the status line comes first and cannot be clicked.
    const SettingsRow status = std::get<SettingsRow>(view.lines.front());
    EXPECT_EQ(status.title, c.status);
    EXPECT_FALSE(status.enabled());
    EXPECT_EQ(row_with_action(view, "check-updates").detail, c.update) << c.status;
  }
}

TEST(SettingsView, ChecksTheShortcutModeAndIndicatorRows) {
  struct Case {
    std::string what;
    services::Settings settings;
    std::string header_detail;
    std::vector<std::string> checked;
  };
  // Builds the defaults with one change, so each case differs from the default view in a single
  // field.
  auto with = [](auto change) {
    services::Settings settings = services::default_settings();
    change(settings);
    return settings;
  };
  // The toggles that are checked in the defaults, which every case keeps.
  const std::vector<std::string> rest = {"toggle:confirm_cancel", "toggle:paragraphs",
                                         "toggle:keeps_history"};
  // Assembles the expected checked actions in view order: shortcut, mode, toggles, pill, then the
  // system default microphone. An empty name means no row of that group is checked.
  auto checked = [&rest](const std::string& shortcut, const std::string& mode, const std::string& pill) {
    std::vector<std::string> all;
    if (!shortcut.empty()) all.push_back(shortcut);
    if (!mode.empty()) all.push_back(mode);
    all.insert(all.end(), rest.begin(), rest.end());
    if (!pill.empty()) all.push_back(pill);
    all.push_back("mic:default");
    return all;
  };
  // The header names any shortcut, but only the five offered keys get a checked row. Fn and left
  // super name themselves with nothing checked. A nonzero third field still checks right super. A
  // kind spelled Modifier falls back to Key 62. A missing mode reads as both, and an unknown mode
  // or pill checks nothing.
  const Case cases[] = {
      {"defaults", services::default_settings(), "Right Alt",
       checked("shortcut:right-alt", "mode:both", "pill:bottom")},
      {"fn", with([](auto& s) {
         s.shortcut = {"fn", 61, 0};
       }),
       "Fn", checked("", "mode:both", "pill:bottom")},
      {"left super", with([](auto& s) {
         s.shortcut = {"modifier", 55, 0};
       }),
       "Left Super", checked("", "mode:both", "pill:bottom")},
      {"right super with modifiers", with([](auto& s) {
         s.shortcut = {"modifier", 54, 1u << 20};
       }),
       "Right Super", checked("shortcut:right-super", "mode:both", "pill:bottom")},
      {"other kind", with([](auto& s) {
         s.shortcut = {"Modifier", 62, 0};
       }),
       "Key 62", checked("", "mode:both", "pill:bottom")},
      {"mode null", with([](auto& s) { s.shortcut_mode.reset(); }), "Right Alt",
       checked("shortcut:right-alt", "mode:both", "pill:bottom")},
      {"mode hold", with([](auto& s) { s.shortcut_mode = "hold"; }), "Right Alt",
       checked("shortcut:right-alt", "mode:hold", "pill:bottom")},
      {"mode tap", with([](auto& s) { s.shortcut_mode = "tap"; }), "Right Alt",
       checked("shortcut:right-alt", "mode:tap", "pill:bottom")},
      {"mode Hold", with([](auto& s) { s.shortcut_mode = "Hold"; }), "Right Alt",
       checked("shortcut:right-alt", "", "pill:bottom")},
      {"pill top-right", with([](auto& s) { s.pill = "top-right"; }), "Right Alt",
       checked("shortcut:right-alt", "mode:both", "pill:top-right")},
      {"pill elsewhere", with([](auto& s) { s.pill = "left"; }), "Right Alt",
       checked("shortcut:right-alt", "mode:both", "")},
  };
  for (const Case& c : cases) {
    const SettingsView view = view_of(c.settings);
    // Index 2 holds the shortcut header, after the status line and a separator.
    EXPECT_EQ(std::get<SettingsRow>(view.lines[2]).detail, c.header_detail) << c.what;
    EXPECT_EQ(checked_actions(view), c.checked) << c.what;
  }
}

TEST(SettingsView, TogglesCheckTheirRows) {
  services::Settings settings = services::default_settings();
  settings.confirm_cancel = false;
  settings.submits = true;
  settings.paragraphs = false;
  settings.keeps_history = false;
  settings.muted = true;
  // Only the toggles that end up on are checked; the ones turned off drop out of the list.
  EXPECT_THAT(checked_actions(view_of(settings)),
              ElementsAre("shortcut:right-alt", "mode:both", "toggle:submits", "toggle:muted", "pill:bottom",
                          "mic:default"));
}

TEST(SettingsView, MicrophoneRowsFollowTheDevicesAndTheChoice) {
  // Two devices share an id and one has an empty name, to show that rows are listed as given
  // rather than merged.
  const std::vector<services::InputDevice> devices = {
      {"alsa_input.usb-mic", "USB Mic"},
      {"{0.0.1.00000000}:x", "Colon Mic"},
      {"twin", "Twin A"},
      {"twin", "Twin B"},
      {"nameless", ""},
  };
  struct Case {
    std::optional<std::string> mic;
    std::vector<std::string> checked;
  };
  // Both twins are checked when their shared id is chosen. A chosen id that no device has, or an
  // empty one, checks no row at all, not even the system default.
  const Case cases[] = {
      {std::nullopt, {"mic:default"}},
      {"{0.0.1.00000000}:x", {"mic:{0.0.1.00000000}:x"}},
      {"twin", {"mic:twin", "mic:twin"}},
      {"unplugged", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    services::Settings settings = services::default_settings();
    settings.mic = c.mic;
    const SettingsView view = view_of(settings, std::nullopt, devices);
    std::vector<std::string> mic_checked;
    for (const std::string& action : checked_actions(view)) {
      if (action.starts_with("mic:")) mic_checked.push_back(action);
    }
    EXPECT_EQ(mic_checked, c.checked) << c.mic.value_or("(none)");
  }

  const SettingsView view = view_of(services::default_settings(), std::nullopt, devices);
  const auto rows = rows_of(view);
  const auto header = std::find_if(rows.begin(), rows.end(),
                                   [](const SettingsRow& row) { return row.title == "Microphone"; });
  ASSERT_NE(header, rows.end());
  std::vector<std::pair<std::string, std::string>> listed;
  // The header is followed by System default at offset 1, then the five devices at offsets 2 to 6.
  // Separators are not rows, so offset 7 already belongs to the next group.
  for (auto row = header + 2; row != header + 7; ++row) listed.emplace_back(row->title, *row->action);
  // Device rows keep the device order, use the names as titles and mic: plus the id as action,
  // even when the name is empty.
  EXPECT_THAT(listed, ElementsAre(std::pair<std::string, std::string>{"USB Mic", "mic:alsa_input.usb-mic"},
                                  std::pair<std::string, std::string>{"Colon Mic", "mic:{0.0.1.00000000}:x"},
                                  std::pair<std::string, std::string>{"Twin A", "mic:twin"},
                                  std::pair<std::string, std::string>{"Twin B", "mic:twin"},
                                  std::pair<std::string, std::string>{"", "mic:nameless"}));
  EXPECT_EQ((header + 7)->title, "Check for Updates") << "the separator follows the last device";
}

TEST(SettingsView, EnabledExactlyWhenThereIsAnAction) {
  // With a core reply and two devices, every kind of row appears.
  const SettingsView view =
      view_of(services::default_settings(), services::Response{.ok = true}, {{"a", "A"}, {"b", "B"}});
  std::vector<std::string> disabled;
  for (const SettingsRow& row : rows_of(view)) {
    EXPECT_EQ(row.enabled(), row.action.has_value()) << row.title;
    if (!row.enabled()) disabled.push_back(row.title);
  }
  // The four rows without an action are the status line and the three group headers.
  EXPECT_THAT(disabled, ElementsAre("Pell · idle (ready)", "Shortcut", "Indicator", "Microphone"));
}

TEST(SettingsView, TrimsTrailingEllipsesAndSpellsTheCommandSignAsCtrl) {
  words::Words texts;
  texts.lang = "xx";
  // Translations shaped to test trimming. Only U+2026 at the very end is removed, every repeat of
  // it, and the command sign becomes Ctrl+ wherever it appears in a title.
  texts.texts = {
      {"Settings", "Réglages\u2026\u2026"},
      {"History", "Verlauf \u2026"},
      {"Search", "Suche\u2026"},
      {"COPIED", "\u2026Copied...\u2026x"},
      {"Confirm before cancelling", "\u2318. zweimal, \u2318\u2318 \u2026"},
  };
  const SettingsView view = build_settings_view(services::default_settings(), std::nullopt, {}, texts);
  EXPECT_EQ(view.labels.settings_tab, "Réglages");
  // A space before the ellipsis stays.
  EXPECT_EQ(view.labels.history_tab, "Verlauf ");
  EXPECT_EQ(view.labels.search_placeholder, "Suche\u2026") << "only the tab labels lose their ellipses";
  // The copied label keeps its ellipses at both ends, and three dots do not count as an ellipsis.
  EXPECT_EQ(view.labels.copied, "\u2026Copied...\u2026x");
  EXPECT_EQ(row_with_action(view, "toggle:confirm_cancel").title, "Ctrl+. zweimal, Ctrl+Ctrl+ \u2026");
  EXPECT_EQ(without_trailing_ellipses("History..."), "History...");
  // A text made only of an ellipsis trims to empty.
  EXPECT_EQ(without_trailing_ellipses("\u2026"), "");
}

TEST(SettingsView, EscapesTextsAsJson) {
  SettingsView view;
  // Quote, backslash, slash, DEL, a control byte, a newline and a non-ASCII letter, one for each
  // escaping rule.
  view.labels.settings_tab = "a\"b\\c/d\x7f\x01\n\u00e9";
  // A row with no detail and no action writes both as null and is disabled.
  view.lines.push_back(make_row("t", std::nullopt, false, std::nullopt));
  EXPECT_EQ(
      settings_view_json(view),
      R"({"labels":{"settingsTab":"a\"b\\c/d)"
      "\x7f"
      R"(\u0001\né","historyTab":"","searchPlaceholder":"","emptyHistory":"","copied":""},)"
      R"("lines":[{"kind":"row","title":"t","detail":null,"enabled":false,"checked":false,"action":null}]})");
}

}  // namespace
}  // namespace window
