#include "text/utf16.h"

#include "text/utf8.h"

namespace utf16 {
namespace {

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t decode_sequence(std::string_view sequence) {
  const auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
  };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// Walks the units; `unpaired` decides what an unpaired surrogate becomes and
// returns false to stop the walk.
template <typename Unpaired>
bool append_all(std::u16string_view units, std::string& out, Unpaired unpaired) {
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      utf8::append(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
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
  while (!text.empty()) {
    const std::size_t length = utf8::sequence_length(text);
    const char32_t code_point = length == 0 ? U'\uFFFD' : decode_sequence(text.substr(0, length));
    text.remove_prefix(length == 0 ? 1 : length);
    if (code_point >= 0x10000) {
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
