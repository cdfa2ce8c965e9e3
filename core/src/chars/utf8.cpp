#include "core/src/chars/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace chars {

namespace {

bool is_continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// Nonzero when the word holds a byte that ends an ASCII run: one with the high
// bit set or, with `stop_at_nul`, a zero byte.
template <typename Word>
inline Word stop_bits(Word word, bool stop_at_nul) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101ULL);
  constexpr Word kHighBits = static_cast<Word>(0x8080808080808080ULL);
  Word stop = word & kHighBits;
  if (stop_at_nul) stop |= (word - kOnes) & ~word & kHighBits;
  return stop;
}

template <typename Word = std::uint64_t>
inline Word load_word(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The offset of the first byte flagged in `stop`. The zero-byte test can flag
// bytes after a real zero too, but never before one, so the lowest flag is exact.
inline std::size_t first_flagged_byte(std::uint64_t stop, const char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(stop)) / 8;
  } else {
    std::size_t i = 0;
    while (static_cast<unsigned char>(bytes[i]) < 0x80 && bytes[i] != 0) ++i;
    return i;
  }
}

// Length of the run of ASCII bytes at the start of `text`, a word at a time
// (this runs over every text read from the database); with `stop_at_nul` the
// run also ends before a zero byte.
std::size_t ascii_prefix(std::string_view text, bool stop_at_nul) {
  const char* bytes = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const std::uint64_t stop =
        stop_bits(load_word(bytes + i), stop_at_nul) | stop_bits(load_word(bytes + i + 8), stop_at_nul) |
        stop_bits(load_word(bytes + i + 16), stop_at_nul) | stop_bits(load_word(bytes + i + 24), stop_at_nul);
    if (stop) break;
  }
  for (; i + 8 <= size; i += 8) {
    if (const std::uint64_t stop = stop_bits(load_word(bytes + i), stop_at_nul)) {
      return i + first_flagged_byte(stop, bytes + i);
    }
  }
  if (i == size) return size;
  if (size >= 8) {
    // The last word, overlapping bytes already known to be ASCII.
    const std::size_t last = size - 8;
    const std::uint64_t stop = stop_bits(load_word(bytes + last), stop_at_nul);
    return stop ? last + first_flagged_byte(stop, bytes + last) : size;
  }
  // Short texts (application names, as a rule): two overlapping half words.
  if (size >= 4 && !(stop_bits(load_word<std::uint32_t>(bytes), stop_at_nul) |
                     stop_bits(load_word<std::uint32_t>(bytes + size - 4), stop_at_nul))) {
    return size;
  }
  while (i < size) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 || (stop_at_nul && byte == 0)) break;
    ++i;
  }
  return i;
}

std::string decode_lossy(std::string_view bytes, bool stop_at_nul) {
  // Most texts are well-formed: find the well-formed start first and copy it once.
  std::size_t valid = 0;
  while (valid < bytes.size()) {
    valid += ascii_prefix(bytes.substr(valid), stop_at_nul);
    if (valid == bytes.size() || bytes[valid] == '\0') break;
    const DecodedCodePoint decoded = decode_code_point(bytes, valid);
    if (decoded.code_point == kInvalidCodePoint) break;
    valid += decoded.length;
  }
  if (valid == bytes.size() || bytes[valid] == '\0') return std::string(bytes.substr(0, valid));

  std::string out;
  out.reserve(bytes.size() + 2);
  out.append(bytes.data(), valid);
  std::size_t position = valid;
  while (position < bytes.size()) {
    const std::size_t ascii = ascii_prefix(bytes.substr(position), stop_at_nul);
    out.append(bytes.data() + position, ascii);
    position += ascii;
    if (position == bytes.size() || bytes[position] == '\0') break;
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
  return decode_lossy(bytes, false);
}

std::string decode_utf8_lossy_before_nul(std::string_view bytes) {
  return decode_lossy(bytes, true);
}

}  // namespace chars
