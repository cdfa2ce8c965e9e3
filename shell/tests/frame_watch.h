// Test support: everything a top-level window shows from its creation on, as
// the X server reports it. Each report on the window (its map, a change of its
// opacity, a drawing into it caught through XDamage) is followed by a picture
// of the window taken while the server is grabbed, so that the picture is what
// the window held at that point of the server's order of events, however late
// the watch got to run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/tests/capture.h"

namespace shell::testing {

// The window at one point of the server's order of events.
struct Sight {
  std::chrono::milliseconds at{0};  // since the watch began
  // The longest it can have been since the window's creation: the watch knows
  // a moment before which the server had not created it.
  std::chrono::milliseconds since_creation_at_most{0};
  // What the server reported on the window since the sight before, in its
  // order: "created", "named", "map", "frame-map", "unmap", "frame-unmap",
  // "reparent", "configure", "opacity", "expose", "focus-in", "focus-out",
  // "damage" (a drawing into it).
  std::vector<std::string> events;
  bool viewable = false;
  bool seen = false;     // viewable and not fully transparent (to a compositor)
  bool focused = false;  // it or a window inside it has the keyboard focus
  Capture picture;       // empty while the window is not viewable
};

// A picture that the window held while it could be seen.
struct SeenPicture {
  const Sight* sight;  // the sight in whose reports it was seen
  const Capture* picture;
  const char* when;  // "as it became seen" or "while seen"
};

// Every picture of the window at a point where it could be seen: that of each
// sight taken while it was seen, and, where it became seen before anything was
// drawn into it in that sight's reports, that of the sight before, which the
// window then held. Drawings between two sights are not pictured.
std::vector<SeenPicture> pictures_while_seen(const std::vector<Sight>& sights);

// One line per sight: its time, reports, state and picture's size.
std::string describe(const std::vector<Sight>& sights);

class FrameWatch {
 public:
  // Watches for a top-level window with this exact title, created from now on.
  FrameWatch(const std::string& display, const std::string& title);
  ~FrameWatch();
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  // Empty when the watch runs, else why it cannot.
  const std::string& error() const;

  // Takes a sight after each report on the window until `enough` holds for
  // one or `timeout` has passed; every sight taken, in the server's order.
  std::vector<Sight> sights_until(const std::function<bool(const Sight&)>& enough,
                                  std::chrono::milliseconds timeout);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace shell::testing
