// The view the window opens on, chosen from the command line.
#pragma once

#include <span>
#include <string>

namespace window {

struct StartView {
  std::string url;   // page path inside the embedded page files, with the view as query
  double width = 0;  // inner size, logical pixels
  double height = 0;
};

// "--welcome" anywhere wins, then "--history", else the settings view. Flags
// match byte for byte over the whole argument; everything else is ignored.
StartView choose_start_view(std::span<const std::string> args);

}  // namespace window
