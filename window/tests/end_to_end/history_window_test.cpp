// The history view in the real window over a History.sqlite seeded with the
// store's schema: the entries show newest first, typing searches, and a click
// on an entry puts its text on the clipboard.
#include <gtest/gtest.h>

#include <chrono>

#include "window/tests/end_to_end/real_window.h"
#include "window/tests/harness/seed_history.h"

namespace window::testing {
namespace {

// The page's layout (style sheet): below the tab bar the search box with 10 px
// above and 8 px below it; then the entries, 6 px apart, each 1 + 8 px of
// border and padding around a 13 px text line and an 11 px meta line 4 px
// below it (line height 1.4).
constexpr int kSearchBelow = 8;
constexpr double kEntryHeight = 1 + 8 + 13 * 1.4 + 4 + 11 * 1.4 + 8 + 1;
constexpr double kEntryGap = 6;

class HistoryWindow : public RealWindow {};

TEST_F(HistoryWindow, EntriesShowNewestFirstSearchNarrowsThemAndAClickCopies) {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_TRUE(seed_history(data_folder() / "History.sqlite",
                           {
                               {1, now - 3 * 86400, "Book the dentist for Tuesday", "Calendar"},
                               {2, now - 2 * 3600, "Lunch with Mara on Friday", "Mail"},
                               {3, now - 5 * 60, "Caf\u00e9 order: two flat whites", std::nullopt},
                               {4, now - 10, "Send the draft to the team", "Chat"},
                           }));

  const std::string id = start_window({"--history"});
  ASSERT_FALSE(id.empty());
  // The search box has the focus, which draws its border in the accent colour.
  const Capture shown =
      capture_until(id, [](const Capture& shot) { return shot.find(kAccent, 40, 100).has_value(); });
  const auto tab = shown.find(kAccent, 0, 40);
  ASSERT_TRUE(tab);
  const auto search = shown.find(kAccent, 40, 100);
  ASSERT_TRUE(search) << "the focused search box";
  const double list_top = search->bottom + kSearchBelow;
  auto entry_top = [&](int index) { return static_cast<int>(list_top + index * (kEntryHeight + kEntryGap)); };
  auto entry_centre = [&](int index) { return static_cast<int>(entry_top(index) + kEntryHeight / 2); };
  auto entries_shown = [&](int count) {
    return [&, count](const Capture& shot) {
      return !shot.only(kBackground, entry_top(count - 1) + 2, entry_top(count - 1) + 50) &&
             shot.only(kBackground, entry_top(count) + 2, entry_top(count) + 50);
    };
  };
  EXPECT_TRUE(entries_shown(4)(shown)) << "four entries";
  screenshot(id, "history-entries");

  // Typing goes to the focused search box; each keystroke searches.
  x_.run("timeout 60 xdotool type --delay 60 dentist");
  EXPECT_TRUE(entries_shown(1)(capture_until(id, entries_shown(1)))) << "one match";
  screenshot(id, "history-search");
  click(id, shown.width / 2, entry_centre(0));
  EXPECT_TRUE(eventually([&] { return clipboard() == "Book the dentist for Tuesday"; }))
      << "clipboard: " << clipboard().value_or("(none)") << "; " << program_errors();

  // Clearing the search lists the newest entries again; the third is Mara's.
  click(id, search->centre_x(), search->centre_y());
  x_.run("timeout 60 xdotool key --delay 60 ctrl+a BackSpace");
  EXPECT_TRUE(entries_shown(4)(capture_until(id, entries_shown(4)))) << "all four again";
  click(id, shown.width / 2, entry_centre(2));
  EXPECT_TRUE(eventually([&] { return clipboard() == "Lunch with Mara on Friday"; }))
      << "clipboard: " << clipboard().value_or("(none)") << "; " << program_errors();
  close_and_expect_exit_0();
}

}  // namespace
}  // namespace window::testing
