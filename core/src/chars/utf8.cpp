#include "core/src/chars/utf8.h"

#include <cstdint>
#include <cstring>

namespace chars {

namespace {

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// Length of the run of ASCII bytes at the start of `text`, eight at a time.
std::size_t ascii_prefix(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

DecodedCodePoint decode_code_point(std::string_view text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + position;
  const std::size_t available = text.size() - position;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1};

  // Well-formed sequences (Table 3-7 of the Unicode Standard): the lead byte
  // fixes the length and the allowed range of the second byte.
  std::size_t length;
  unsigned char second_low = 0x80, second_high = 0xBF;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {kInvalidCodePoint, 1};
  }

  for (std::size_t i = 1; i < length; ++i) {
    const bool fits = i < available && (i == 1 ? is_continuation(bytes[i], second_low, second_high)
                                               : is_continuation(bytes[i]));
    // The bytes so far are the maximal subpart; the offending byte starts anew.
    if (!fits) return {kInvalidCodePoint, i};
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  return {value, length};
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t ascii = ascii_prefix(bytes.substr(position));
    out.append(bytes.data() + position, ascii);
    position += ascii;
    if (position == bytes.size()) break;
    const DecodedCodePoint decoded = decode_code_point(bytes, position);
    if (decoded.code_point == kInvalidCodePoint) {
      append_utf8(out, kReplacementCharacter);
    } else {
      out.append(bytes.data() + position, decoded.length);
    }
    position += decoded.length;
  }
  return out;
}

}  // namespace chars
