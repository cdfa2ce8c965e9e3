/*
 * Tells whether a named top-level window's top strip shows what it should, as read off the X
 * server. find looks for the window by its name among the root's children and one level further
 * down, inside a frame. on_screen translates the window's origin to root coordinates, clips its
 * top strip to the screen, and grabs that area of the root as an image for a Look predicate.
 * has_colour builds such a predicate by counting pixels near a colour.
 */
#include "bench/screen_watch.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "shell/tests/capture.h"

namespace bench {
namespace {

// Windows come and go while they are watched; an error on one only means that
// it is gone, and the next look sees that.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

// Splits the raw pixel value into channels through the image's own masks, so it does not depend on
// the visual's byte order.
Rgb rgb_at(const XImage& image, int x, int y) {
  const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
  using shell::testing::channel_of;
  return {channel_of(pixel, image.red_mask), channel_of(pixel, image.green_mask),
          channel_of(pixel, image.blue_mask)};
}

std::optional<std::string> name_of(Display* display, ::Window window) {
  char* name = nullptr;
  // A window without a name gives nullopt, so it never matches a title.
  if (!XFetchName(display, window, &name) || !name) return std::nullopt;
  std::string text(name);
  XFree(name);
  return text;
}

std::optional<::Window> child_named(Display* display, ::Window parent, const std::string& title, int depth) {
  ::Window root = 0;
  ::Window up = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return std::nullopt;
  // The child list is freed on every return, including the early one when a match is found.
  std::unique_ptr<::Window, int (*)(void*)> owned(children, XFree);
  for (unsigned i = 0; i < count; ++i) {
    // Each child is checked before its subtree; depth 1 from the root reaches frames' clients but
    // no deeper.
    if (name_of(display, children[i]) == title) return children[i];
    if (depth > 0) {
      if (auto found = child_named(display, children[i], title, depth - 1)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

Look has_colour(Rgb colour, int tolerance, int pixels) {
  return [colour, tolerance, pixels](const XImage& image) {
    int seen = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Rgb at = rgb_at(image, x, y);
        // The count rises only when all three channels match, and the scan stops at the
        // `pixels`-th match: with 20, the 20th near-black pixel returns true.
        if (std::abs(at.red - colour.red) <= tolerance && std::abs(at.green - colour.green) <= tolerance &&
            std::abs(at.blue - colour.blue) <= tolerance && ++seen >= pixels) {
          return true;
        }
      }
    }
    return false;
  };
}

ScreenWatch::ScreenWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // Xlib's error handler is process-wide, so it covers every call on this connection.
  XSetErrorHandler(ignore_error);
}

ScreenWatch::~ScreenWatch() {
  if (display_) XCloseDisplay(display_);
}

std::optional<::Window> ScreenWatch::find(const std::string& title) const {
  // A frame holds the client one level down.
  return child_named(display_, DefaultRootWindow(display_), title, 1);
}

bool ScreenWatch::on_screen(::Window window, int strip, const Look& look) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  const ::Window root = DefaultRootWindow(display_);
  int x = 0;
  int y = 0;
  ::Window child = 0;
  // The window's origin (0, 0) in root coordinates, needed because the grab reads the root.
  if (!XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child)) return false;
  // Only what lies on the screen can be read off it.
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // Example: a window at x = -10 and 380 wide on a 1024-wide screen gives left 0, right 370; a
  // 560-high window with a strip of 48 reads 48 rows.
  const int right = std::min(x + attributes.width, DisplayWidth(display_, DefaultScreen(display_)));
  const int bottom =
      std::min(y + std::min(attributes.height, strip), DisplayHeight(display_, DefaultScreen(display_)));
  if (right <= left || bottom <= top) return false;
  // The root is read rather than the window, so the result is what the screen shows, including
  // anything covering the window.
  return capture(root, left, top, right - left, bottom - top, look);
}

bool ScreenWatch::capture(::Window source, int x, int y, int width, int height, const Look& look) const {
  XImage* image = XGetImage(display_, source, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  // The image is destroyed once look returns, so a Look must not keep a reference to it.
  const bool seen = look(*image);
  XDestroyImage(image);
  return seen;
}

}  // namespace bench
