// What a user sees of one top-level window, read off the X server: whether a
// strip at its top shows what it should on the screen.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>

namespace bench {

// The screen's red, green and blue of one pixel.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// Whether a strip of pixels shows what is looked for.
using Look = std::function<bool(const XImage&)>;

// At least `pixels` pixels within `tolerance` of `colour` in each channel.
Look has_colour(Rgb colour, int tolerance, int pixels);

class ScreenWatch {
 public:
  // Opens its own connection; X errors on windows that vanish are ignored.
  explicit ScreenWatch(const std::string& display);
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool ok() const { return display_ != nullptr; }

  // The client window with this exact name, directly below the root or inside
  // a window manager's frame.
  std::optional<::Window> find(const std::string& title) const;
  // Whether the top `strip` rows of the viewable window show `look` as the
  // screen shows them: composed by a compositing manager, if there is one.
  bool on_screen(::Window window, int strip, const Look& look) const;

 private:
  bool capture(::Window source, int x, int y, int width, int height, const Look& look) const;

  Display* display_ = nullptr;
};

}  // namespace bench
