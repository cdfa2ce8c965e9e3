// Test support: the pixels of a window and the questions the tests ask of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shell::testing {

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;   // one past the last column
  int bottom = 0;  // one past the last row
  int centre_x() const { return (left + right) / 2; }
  int centre_y() const { return (top + bottom) / 2; }
};

// The pixels of a window's inner area, 8-bit RGB, row by row.
struct Capture {
  int width = 0;
  int height = 0;
  std::string rgb;

  bool empty() const { return rgb.empty(); }
  // The bounding box of the pixels of colour `rgb_hex` (0xRRGGBB, each channel
  // within 6) inside the rows [from_row, to_row); nothing when there is none.
  std::optional<Box> find(unsigned rgb_hex, int from_row = 0, int to_row = -1) const;
  // True when every pixel of the rows [from_row, to_row) has colour `rgb_hex`.
  bool only(unsigned rgb_hex, int from_row, int to_row) const;
};

// The 8-bit value of the channel that `mask` (a visual's red, green or blue
// mask) selects in the X pixel `pixel`.
int channel_of(unsigned long pixel, unsigned long mask);

// Saves the picture as a PNG (through ImageMagick); whether it was written.
bool save_png(const Capture& picture, const std::filesystem::path& file);

}  // namespace shell::testing
