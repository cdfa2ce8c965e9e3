#include "core/src/chars/graphemes.h"

#include <utf8proc.h>

#include "core/src/chars/utf8.h"

namespace chars {

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
  std::vector<std::size_t> boundaries;
  boundaries.reserve(text.size() + 1);
  boundaries.push_back(0);
  utf8proc_int32_t state = 0;
  bool previous_valid = false;
  utf8proc_int32_t previous = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    const DecodedCodePoint decoded = decode_code_point(text, position);
    const bool valid = decoded.code_point != kInvalidCodePoint;
    if (position > 0) {
      const auto current = static_cast<utf8proc_int32_t>(decoded.code_point);
      if (!valid || !previous_valid || utf8proc_grapheme_break_stateful(previous, current, &state)) {
        boundaries.push_back(position);
      }
    }
    if (!valid) state = 0;
    previous_valid = valid;
    previous = static_cast<utf8proc_int32_t>(decoded.code_point);
    position += decoded.length;
  }
  if (!text.empty()) boundaries.push_back(text.size());
  return boundaries;
}

}  // namespace chars
