/*
 * Answers tests' questions about a captured window's pixels, stored as three bytes (red, green,
 * blue) per pixel, row by row, in Capture::rgb. Colours match when each channel is within 6 of the
 * wanted value. find grows a bounding box over matching pixels, only demands that every pixel
 * matches, channel_of scales an X pixel's masked bits to 0–255, and save_png pipes the raw bytes
 * into ImageMagick's convert.
 */
#include "shell/tests/capture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace shell::testing {
namespace {

bool near(int value, int wanted) {
  return value >= wanted - 6 && value <= wanted + 6;
}

// True when the pixel at (x, y) has colour `rgb_hex`, each channel within 6.
bool pixel_is(const Capture& shot, int x, int y, unsigned rgb_hex) {
  const auto* pixel =
      reinterpret_cast<const unsigned char*>(shot.rgb.data()) + (std::size_t(y) * shot.width + x) * 3;
  return near(pixel[0], static_cast<int>((rgb_hex >> 16) & 0xff)) &&
         near(pixel[1], static_cast<int>((rgb_hex >> 8) & 0xff)) &&
         near(pixel[2], static_cast<int>(rgb_hex & 0xff));
}

}  // namespace

std::optional<Box> Capture::find(unsigned rgb_hex, int from_row, int to_row) const {
  // A negative or too large to_row means scanning down to the last row.
  if (to_row < 0 || to_row > height) to_row = height;
  std::optional<Box> box;
  for (int y = std::max(from_row, 0); y < to_row; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!pixel_is(*this, x, y, rgb_hex)) continue;
      if (!box) {
        box = Box{x, y, x + 1, y + 1};
      } else {
        box->left = std::min(box->left, x);
        box->right = std::max(box->right, x + 1);
        // Rows are scanned top to bottom, so top stays at the first matching row and the latest
        // match sets bottom.
        box->bottom = y + 1;
      }
    }
  }
  return box;
}

bool Capture::only(unsigned rgb_hex, int from_row, int to_row) const {
  if (rgb.empty()) return false;
  // An empty row range yields true for a non-empty picture.
  for (int y = std::max(from_row, 0); y < std::min(to_row, height); ++y) {
    for (int x = 0; x < width; ++x) {
      if (!pixel_is(*this, x, y, rgb_hex)) return false;
    }
  }
  return true;
}

int channel_of(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctzl(mask);
  // With mask 0xf800 the shift is 11 and the maximum is 31, so a channel value of 31 gives 255 and
  // 16 gives 131.
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

bool save_png(const Capture& picture, const std::filesystem::path& file) {
  if (picture.empty()) return false;
  const std::string command = "convert -size " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height) + " -depth 8 rgb:- '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "w");
  if (!pipe) return false;
  const bool written = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), pipe) == picture.rgb.size();
  // pclose runs even after a short write, so the pipe is always closed, and success needs both
  // steps to succeed.
  return pclose(pipe) == 0 && written;
}

}  // namespace shell::testing
