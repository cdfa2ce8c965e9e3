// A window shown through ready is never seen with the toolkit's plain
// background or a page half-drawn. From its creation on, the window is
// pictured after each report of the X server on it (its map, its opacity,
// each drawing into it) with the server held still, so that each picture is
// what the window held at that point of the server's order of events, however
// late the test got to look (see FrameWatch).
//
// On a compositing desktop (metacity) the window is mapped unseen and made
// seen once its page has drawn: every picture of it from the moment it became
// seen holds the drawn page.
//
// On a bare X server nothing keeps a mapped window unseen, so it is mapped
// when the page is ready. The server gives the window no pixels of its own:
// from its map until its first paint it shows what lay beneath it (the root,
// given here a colour the page never uses). Every picture from the map on
// holds either only what lay beneath or the drawn page over all of the window.
//
// The fallback's showing, 6 s after the window's creation, shows whatever the
// window holds and is not judged: a start that it showed is tried again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "shell/tests/frame_watch.h"
#include "window/src/main/first_show.h"
#include "window/tests/end_to_end/real_window.h"

namespace window::testing {
namespace {

using shell::testing::FrameWatch;
using shell::testing::SeenPicture;
using shell::testing::Sight;

// What the bare X server's root shows: a colour of neither the page nor the
// toolkit's theme.
constexpr unsigned kBeneath = 0xff00ff;

struct View {
  std::vector<std::string> args;
  const char* shot;
  bool accent_on_top;  // the tab bar's selected tab; else the footer's button
};

// Why the picture is not the view's drawn page; empty when it is.
std::string not_drawn(const Capture& shot, const View& view, std::optional<unsigned> beneath) {
  if (shot.empty()) return "no picture";
  std::string why;
  auto add = [&why](const char* reason) { why += why.empty() ? reason : std::string("; ") + reason; };
  if (shot.only(kBackground, 0, shot.height)) add("one colour: nothing drawn yet");
  const auto accent =
      view.accent_on_top ? shot.find(kAccent, 0, 60) : shot.find(kAccent, shot.height / 2, shot.height);
  if (!accent) add(view.accent_on_top ? "no tab bar" : "no footer button");
  // Rows of text from the top of the page to its lower half.
  if (!shot.find(kText, 60, shot.height / 2)) add("no text in the upper half");
  if (!shot.find(kText, shot.height / 2, shot.height)) add("no text in the lower half");
  if (beneath && shot.find(*beneath)) add("what lay beneath still shows");
  return why;
}

class FirstFrame : public RealWindow {
 protected:
  using RealWindow::RealWindow;

  void expect_each_view_first_seen_drawn() {
    if (beneath_) x_.paint_root(*beneath_);
    const View views[] = {
        {{}, "first-frame-settings", true},
        {{"--welcome"}, "first-frame-welcome", false},
    };
    for (const View& view : views) {
      SCOPED_TRACE(view.shot);
      if (!first_showing_judged(view)) return;
      const std::string id = x_.viewable_window("Pell").value_or("");
      screenshot(id, view.shot + shot_suffix_);
      close_and_expect_exit_0();
    }
  }

  // Starts the program on the view and judges every picture of its window
  // while seen, until it is seen with the page drawn, when ready has shown it.
  // A start that the fallback showed (on a machine so loaded that the page
  // took longer than the fallback's 6 s) is tried again. Whether one was
  // judged; the program runs on.
  bool first_showing_judged(const View& view) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      FrameWatch watch(x_.display(), "Pell");  // before the start: it sees the window's creation
      EXPECT_EQ(watch.error(), "");
      if (!watch.error().empty()) return false;
      launch(view.args);
      std::vector<Sight> sights = watch.sights_until(
          [&](const Sight& sight) { return sight.seen && not_drawn(sight.picture, view, beneath_).empty(); },
          test_support::kEventually);
      const bool seen = std::ranges::any_of(sights, &Sight::seen);
      EXPECT_TRUE(seen) << "never seen: " << program_errors() << "\n" << describe(sights);
      if (!seen) return false;
      EXPECT_EQ(not_drawn(sights.back().picture, view, beneath_), "") << "never seen with the page drawn\n"
                                                                      << describe(sights);
      if (shown_through_ready(watch, sights)) {
        expect_only_drawn_or_beneath(sights, view);
        return true;
      }
      std::printf("Shown by the fallback; started again.\n%s", describe(sights).c_str());
      close_and_expect_exit_0();
    }
    ADD_FAILURE() << "never shown through ready: each time the fallback showed the window";
    return false;
  }

  // Whether ready showed the window, not the fallback 6 s after creating it:
  // seen sooner after its creation, or else focused, which ready does as it
  // shows the window and the fallback never does. Metacity focuses a window
  // it maps seen at once, as only the fallback's showing maps it (ready's
  // reveals a window mapped unseen), so such a one counts as the fallback's.
  // Reads on until the window is focused, for as long as anything comes.
  bool shown_through_ready(FrameWatch& watch, std::vector<Sight>& sights) const {
    const auto first_seen = std::ranges::find_if(sights, &Sight::seen);
    if (first_seen->since_creation_at_most < kShowFallbackDelay) return true;
    const bool mapped_unseen = first_seen != sights.begin() && std::prev(first_seen)->viewable;
    if (x_.has_window_manager() && !mapped_unseen) return false;
    if (!sights.back().focused) {
      std::vector<Sight> more = watch.sights_until(&Sight::focused, test_support::kEventually);
      std::ranges::move(more, std::back_inserter(sights));
    }
    return sights.back().focused;
  }

  // The first picture of the window seen with anything else is saved and
  // reported, with every sight.
  void expect_only_drawn_or_beneath(const std::vector<Sight>& sights, const View& view) {
    for (const SeenPicture& seen : shell::testing::pictures_while_seen(sights)) {
      const Capture& picture = *seen.picture;
      if (beneath_ && picture.only(*beneath_, 0, picture.height)) continue;
      const std::string why = not_drawn(picture, view, beneath_);
      if (why.empty()) continue;
      const std::string name = view.shot + shot_suffix_ + "-not-drawn.png";
      shell::testing::save_png(picture, std::filesystem::path(SCREENSHOT_DIR) / name);
      ADD_FAILURE() << "the window " << seen.when << " at " << seen.sight->at.count() << " ms: " << why
                    << " (" << name << ")\n"
                    << describe(sights);
      return;
    }
  }

  // What a bare X server's root is painted, and the screenshots' names there.
  const std::optional<unsigned> beneath_ =
      x_.has_window_manager() ? std::nullopt : std::optional<unsigned>(kBeneath);
  const std::string shot_suffix_ = x_.has_window_manager() ? "" : "-bare-x";
};

class FirstFrameWithoutWindowManager : public FirstFrame {
 protected:
  FirstFrameWithoutWindowManager() : FirstFrame(false) {}
};

TEST_F(FirstFrame, TheWindowIsFirstSeenWithThePageDrawn) {
  expect_each_view_first_seen_drawn();
}

TEST_F(FirstFrameWithoutWindowManager, TheWindowIsFirstSeenWithThePageDrawn) {
  expect_each_view_first_seen_drawn();
}

}  // namespace
}  // namespace window::testing
