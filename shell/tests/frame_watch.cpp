#include "shell/tests/frame_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "testing/eventually.h"

namespace shell::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Other clients' windows come and go while they are watched; an error on one
// only means that it is gone.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

Capture to_capture(XImage& image) {
  Capture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.reserve(std::size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(&image, x, y);
      picture.rgb.push_back(static_cast<char>(channel_of(pixel, image.red_mask)));
      picture.rgb.push_back(static_cast<char>(channel_of(pixel, image.green_mask)));
      picture.rgb.push_back(static_cast<char>(channel_of(pixel, image.blue_mask)));
    }
  }
  return picture;
}

}  // namespace

struct FrameWatch::Connection {
  Display* display = nullptr;
  XErrorHandler previous_handler = nullptr;
  std::string title;
  std::string error;
  Clock::time_point began = Clock::now();
  int damage_events = 0;
  Atom opacity = None;
  Atom compositor = None;  // the selection a compositing manager holds
  // When a sync was sent after whose answer every report was read: what the
  // server reports from then on, it did after that moment.
  Clock::time_point synced = began;
  std::map<::Window, Clock::time_point> created_after;
  ::Window window = None;
  ::Window parent = None;
  Damage damage = None;

  // Sends a sync and waits for its answer; when it is.
  Clock::time_point sync() const {
    const auto sent = Clock::now();
    XSync(display, False);
    return sent;
  }

  // Watches a new top-level window for its title, and the window once named.
  void take_in(::Window created) {
    created_after[created] = synced;
    XSelectInput(display, created, StructureNotifyMask | PropertyChangeMask | ExposureMask | FocusChangeMask);
    track_if_named(created);
  }

  void track_if_named(::Window candidate) {
    if (window != None) return;
    char* name = nullptr;
    if (!XFetchName(display, candidate, &name) || !name) return;
    const bool named = title == name;
    XFree(name);
    if (!named) return;
    window = candidate;
    parent = DefaultRootWindow(display);
    // Each drawing reported, so that a sight knows what was drawn after what.
    damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  }

  // The window a report is about and the report's name; no name for one
  // that says nothing of what a window shows.
  std::pair<::Window, const char*> subject(const XEvent& event) const {
    switch (event.type) {
      case MapNotify:
        return {event.xmap.window, "map"};
      case UnmapNotify:
        return {event.xunmap.window, "unmap"};
      case ReparentNotify:
        return {event.xreparent.window, "reparent"};
      case ConfigureNotify:
        return {event.xconfigure.window, "configure"};
      case Expose:
        return {event.xexpose.window, "expose"};
      case FocusIn:
        return {event.xfocus.window, "focus-in"};
      case FocusOut:
        return {event.xfocus.window, "focus-out"};
      case PropertyNotify:
        return {event.xproperty.window, event.xproperty.atom == opacity ? "opacity" : nullptr};
      default:
        if (event.type != damage_events + XDamageNotify) return {None, nullptr};
        return {reinterpret_cast<const XDamageNotifyEvent&>(event).drawable, "damage"};
    }
  }

  // What one report tells about the window; empty when it is about another.
  std::string note(const XEvent& event) {
    if (event.type == CreateNotify) {
      if (event.xcreatewindow.parent == DefaultRootWindow(display)) take_in(event.xcreatewindow.window);
      return window != None && window == event.xcreatewindow.window ? "created" : "";
    }
    if (window == None) {
      if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME) {
        track_if_named(event.xproperty.window);
      }
      return window != None ? "named" : "";
    }
    const auto [about, name] = subject(event);
    if (!name) return "";
    if (about == window) {
      if (event.type == ReparentNotify) parent = event.xreparent.parent;
      return name;
    }
    // The window manager's frame holds the window: it is seen only with it.
    const bool frame_shown = event.type == MapNotify || event.type == UnmapNotify;
    return about == parent && frame_shown ? std::string("frame-") + name : "";
  }

  bool opaque() const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, opacity, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success) {
      return true;
    }
    const bool transparent = data && format == 32 && count == 1 && *reinterpret_cast<long*>(data) == 0;
    if (data) XFree(data);
    return !transparent;
  }

  // Whether the focus is on the window or inside it (GTK focuses a child).
  bool focused() const {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const ::Window root = DefaultRootWindow(display);
    while (focus != None && focus != PointerRoot && focus != root) {
      if (focus == window) return true;
      ::Window up = None;
      ::Window top = None;
      ::Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display, focus, &top, &up, &children, &count)) return false;
      if (children) XFree(children);
      focus = up;
    }
    return false;
  }

  // The window as it is now, its pixels still as the server gave them (made
  // a picture once the server runs again); called while the server is grabbed.
  std::pair<Sight, XImage*> look(std::vector<std::string> events) const {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    Sight sight;
    const auto now = Clock::now();
    sight.at = duration_cast<milliseconds>(now - began);
    sight.since_creation_at_most = duration_cast<milliseconds>(now - created_after.at(window));
    sight.events = std::move(events);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return {std::move(sight), nullptr};
    sight.viewable = attributes.map_state == IsViewable;
    // Without a compositing manager the opacity changes nothing on the screen.
    const bool composited = XGetSelectionOwner(display, compositor) != None;
    sight.seen = sight.viewable && (!composited || opaque());
    sight.focused = focused();
    if (!sight.viewable) return {std::move(sight), nullptr};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    return {std::move(sight), image};
  }

  // Waits for reports until `until`; whether there are some to read. Until the
  // window is there, a sync every few milliseconds tells how soon after its
  // creation the window is seen.
  bool await_reports(Clock::time_point until) {
    if (XPending(display)) return true;
    const bool awaited = window == None;
    pollfd reports{ConnectionNumber(display), POLLIN, 0};
    poll(&reports, 1, awaited ? 10 : test_support::poll_timeout_until(until));
    if (XPending(display)) return true;
    if (awaited) {
      const auto sent = sync();
      if (!XPending(display)) synced = sent;
    }
    return false;
  }

  // Reads every report so far with the server held still, and looks at the
  // window just after the last of them: a sight, unless none was about it.
  std::optional<Sight> take_sight() {
    XGrabServer(display);
    const auto sent = sync();
    std::vector<std::string> events;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      std::string noted = note(event);
      // One drawing comes as several rectangles, and both the window and the
      // root report its map: one entry for a run of the same report.
      if (!noted.empty() && (events.empty() || events.back() != noted)) events.push_back(std::move(noted));
    }
    synced = sent;
    std::optional<Sight> sight;
    XImage* image = nullptr;
    if (!events.empty()) std::tie(sight, image) = look(std::move(events));
    XUngrabServer(display);
    XFlush(display);
    if (image) {
      sight->picture = to_capture(*image);
      XDestroyImage(image);
    }
    return sight;
  }
};

FrameWatch::FrameWatch(const std::string& display, const std::string& title)
    : x_(std::make_unique<Connection>()) {
  x_->title = title;
  x_->display = XOpenDisplay(display.c_str());
  if (!x_->display) {
    x_->error = "cannot open display " + display;
    return;
  }
  int damage_errors = 0;
  if (!XDamageQueryExtension(x_->display, &x_->damage_events, &damage_errors)) {
    x_->error = "the X server has no DAMAGE extension";
    return;
  }
  x_->previous_handler = XSetErrorHandler(ignore_error);
  x_->opacity = XInternAtom(x_->display, "_NET_WM_WINDOW_OPACITY", False);
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x_->display));
  x_->compositor = XInternAtom(x_->display, selection.c_str(), False);
  XSelectInput(x_->display, DefaultRootWindow(x_->display), SubstructureNotifyMask);
  XSync(x_->display, False);
}

FrameWatch::~FrameWatch() {
  if (!x_->display) return;
  XCloseDisplay(x_->display);
  if (x_->previous_handler) XSetErrorHandler(x_->previous_handler);
}

const std::string& FrameWatch::error() const {
  return x_->error;
}

std::vector<Sight> FrameWatch::sights_until(const std::function<bool(const Sight&)>& enough,
                                            std::chrono::milliseconds timeout) {
  std::vector<Sight> sights;
  if (!x_->error.empty()) return sights;
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    if (!x_->await_reports(until)) continue;
    if (auto sight = x_->take_sight()) {
      sights.push_back(std::move(*sight));
      if (enough(sights.back())) break;
    }
  }
  return sights;
}

std::vector<SeenPicture> pictures_while_seen(const std::vector<Sight>& sights) {
  std::vector<SeenPicture> pictures;
  for (std::size_t i = 0; i < sights.size(); ++i) {
    const Sight& sight = sights[i];
    if (!sight.seen) continue;
    const Sight* before = i > 0 ? &sights[i - 1] : nullptr;
    if (before && !before->seen && !before->picture.empty()) {
      // The last report that can make a window seen is when it became seen.
      const auto& events = sight.events;
      const auto change = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) {
        return e == "map" || e == "frame-map" || e == "reparent" || e == "opacity";
      });
      const bool drawn_before =
          std::find(events.begin(), change.base(), std::string("damage")) != change.base();
      if (change != events.rend() && !drawn_before) {
        pictures.push_back({&sight, &before->picture, "as it became seen"});
      }
    }
    if (!sight.picture.empty()) pictures.push_back({&sight, &sight.picture, "while seen"});
  }
  return pictures;
}

std::string describe(const std::vector<Sight>& sights) {
  std::string text;
  for (const Sight& sight : sights) {
    text += std::to_string(sight.at.count()) + " ms (at most " +
            std::to_string(sight.since_creation_at_most.count()) + " ms after the creation):";
    for (const std::string& event : sight.events) text += " " + event;
    text += sight.seen ? "; seen" : sight.viewable ? "; viewable, not seen" : "; not viewable";
    if (sight.focused) text += ", focused";
    if (!sight.picture.empty()) {
      text += ", " + std::to_string(sight.picture.width) + " x " + std::to_string(sight.picture.height);
    }
    text += "\n";
  }
  return text;
}

}  // namespace shell::testing
