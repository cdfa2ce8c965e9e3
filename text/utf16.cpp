/*
 * Converts between UTF-8 and UTF-16 one code point at a time through the utf8 helpers. Both UTF-8
 * outputs share append_all, which joins surrogate pairs itself and leaves unpaired surrogates to a
 * policy that either stops the walk or writes U+FFFD.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace utf16 {
namespace {

// Walks the units; `unpaired` decides what an unpaired surrogate becomes and
// returns false to stop the walk.
template <typename Unpaired>
bool append_all(std::u16string_view units, std::string& out, Unpaired unpaired) {
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // A high surrogate pairs only with a low one right after it; a low one first, or a high one at
    // the end, falls to the unpaired branch.
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      utf8::append(out, combine_surrogates(unit, units[i + 1]));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      if (!unpaired(out)) return false;
    } else {
      utf8::append(out, unit);
    }
  }
  return true;
}

}  // namespace

std::u16string from_utf8(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = utf8::decode_code_point(text, at);
    // Each byte of an ill-formed sequence is one U+FFFD of its own.
    const bool well_formed = decoded.code_point != utf8::kInvalidCodePoint;
    const char32_t code_point = well_formed ? decoded.code_point : utf8::kReplacementCharacter;
    // Stepping one byte rather than the maximal subpart gives one U+FFFD per byte: truncated F0 9F
    // 98 yields three here, but one in utf8::decode_lossy.
    at += well_formed ? decoded.length : 1;
    if (code_point >= 0x10000) {
      // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give D83D, and its low
      // ten, 0x200, give DE00.
      units += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code_point);
    }
  }
  return units;
}

std::optional<std::string> to_utf8(std::u16string_view units) {
  std::string out;
  if (!append_all(units, out, [](std::string&) { return false; })) return std::nullopt;
  return out;
}

std::string to_utf8_replacing(std::u16string_view units) {
  std::string out;
  append_all(units, out, [](std::string& text) {
    utf8::append(text, 0xFFFD);
    return true;
  });
  return out;
}

}  // namespace utf16
