// The settings view in the real window: its rows come from settings.json, the
// core's status and the PulseAudio server's microphones, and a click on a row
// changes settings.json and tells the core to reload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "window/services/settings_file.h"
#include "window/services/settings_json.h"
#include "window/tests/end_to_end/real_window.h"

namespace window::testing {
namespace {

using ::testing::ElementsAre;

// The page's layout (style sheet): the tab bar, then the menu with 5 px of
// padding; rows are 22 px high, separators 1 px with 5 px above and below.
constexpr int kMenuPadding = 5;
constexpr int kRowHeight = 22;
constexpr int kSeparatorHeight = 11;
constexpr int kTabBarPadding = 8;
constexpr int kTabBarLine = 1;

// The vertical centre of the 1-based menu line `line` of the settings view with
// `devices` microphones listed, below a tab bar ending at `tab_bar_bottom`.
int line_centre(int line, int devices, int tab_bar_bottom) {
  const std::set<int> separators = {2, 9, 13, 19, 25, 28 + devices};
  int top = tab_bar_bottom + kMenuPadding;
  for (int before = 1; before < line; ++before)
    top += separators.contains(before) ? kSeparatorHeight : kRowHeight;
  return top + kRowHeight / 2;
}

// Where the tab bar ends: below the selected tab (accent) and its padding.
int tab_bar_bottom(const Capture& shot) {
  const auto tab = shot.find(kAccent, 0, 60);
  return tab ? tab->bottom + kTabBarPadding + kTabBarLine : -1;
}

std::optional<services::Settings> saved_settings(const std::filesystem::path& folder) {
  auto read = services::settings_from_json(test_support::read_text(folder / "settings.json"));
  if (!read) return std::nullopt;
  return *read;
}

class SettingsWindow : public RealWindow {};

TEST_F(SettingsWindow, RowsShowTheMicrophonesAndAClickChangesTheFileAndReloadsTheCore) {
  services::Settings settings;
  settings.pill = "top";
  settings.words = {"Pell"};
  ASSERT_TRUE(services::save_settings(data_folder(), settings, services::SettingsSource::File));
  start_audio({{"mic_desk", "Desk Mic"}, {"mic_headset", "Headset Mic"}}, "mic_headset");
  start_core({R"(reply {"ok":true,"phase":"idle","model":"ready","update_available":"0.3.0"})"});

  const std::string id = start_window({});
  ASSERT_FALSE(id.empty());
  // Tall enough for every line, so nothing needs scrolling.
  resize(id, 380, 760);
  const Capture shown = capture(id);
  const int tabs_end = tab_bar_bottom(shown);
  ASSERT_GT(tabs_end, 30) << "selected tab not found";
  screenshot(id, "settings-rows");
  EXPECT_THAT(core().requests(), ElementsAre(R"({"cmd":"status"})"));

  // "Mute sounds" is line 18.
  click(id, 190, line_centre(18, 2, tabs_end));
  ASSERT_TRUE(eventually([&] {
    auto saved = saved_settings(data_folder());
    return saved && saved->muted;
  })) << "muted not saved; "
      << program_errors();
  EXPECT_EQ(saved_settings(data_folder())->pill, "top") << "the rest of the file is kept";
  EXPECT_THAT(saved_settings(data_folder())->words, ElementsAre("Pell"));
  // The redraw asks for the status again after the reload.
  EXPECT_TRUE(eventually([&] { return core().requests().size() == 3; }));
  EXPECT_THAT(core().requests(),
              ElementsAre(R"({"cmd":"status"})", R"({"cmd":"reload"})", R"({"cmd":"status"})"));

  // The devices follow "System default", the server's default first: the
  // second device row (line 29) is the desk microphone.
  click(id, 190, line_centre(29, 2, tabs_end));
  ASSERT_TRUE(eventually([&] {
    auto saved = saved_settings(data_folder());
    return saved && saved->mic == "mic_desk";
  })) << "mic not saved; "
      << program_errors();
  EXPECT_TRUE(saved_settings(data_folder())->muted);
  EXPECT_TRUE(eventually([&] { return core().requests().size() == 5; }));
  EXPECT_EQ(core().requests().at(3), R"({"cmd":"reload"})");

  // Let the redraw paint before the picture is taken.
  std::this_thread::sleep_for(500ms);
  screenshot(id, "settings-after-clicks");
  close_and_expect_exit_0();
}

}  // namespace
}  // namespace window::testing
