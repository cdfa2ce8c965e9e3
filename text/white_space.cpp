/*
 * Trims Unicode white space from both ends of UTF-8 text, one decoded code point at a time.
 */
#include "text/white_space.h"

#include "text/utf8.h"

namespace text {

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto decoded = utf8::decode_code_point(text, begin);
    if (!is_white_space(decoded.code_point)) break;
    begin += decoded.length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const auto decoded = utf8::decode_code_point(text, at);
    at += decoded.length;
    // end follows the last non-white code point, so "a b  " keeps "a b" with end 3.
    if (!is_white_space(decoded.code_point)) end = at;
  }
  return text.substr(begin, end - begin);
}

}  // namespace text
