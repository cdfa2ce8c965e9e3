#include "text/utf8.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace utf8 {

std::size_t sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // Second-byte bounds per lead byte exclude overlong forms, surrogates and
  // code points above U+10FFFF (the table of well-formed sequences in Unicode).
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool valid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII are the common case.
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = sequence_length(text.substr(pos));
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

void append(std::string& out, char32_t code_point) {
  assert(code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF) && "a Unicode scalar value");
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

namespace {

// The longest start of an ill-formed `rest` that a well-formed sequence could
// begin with, at least one byte (the maximal subpart). Only the second byte of
// a sequence has a narrowed range, so a start of two or three bytes can go on
// exactly when padding it with continuation bytes makes a well-formed sequence.
std::size_t maximal_subpart(std::string_view rest) {
  for (std::size_t length = std::min<std::size_t>(rest.size(), 3); length >= 2; --length) {
    char padded[4] = {'\x80', '\x80', '\x80', '\x80'};
    std::memcpy(padded, rest.data(), length);
    if (sequence_length(std::string_view(padded, sizeof padded)) != 0) return length;
  }
  return 1;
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

std::string decode_lossy_until(std::string_view bytes, bool stop_at_nul) {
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
      append(out, kReplacementCharacter);
    } else {
      out.append(bytes.data() + position, decoded.length);
    }
    position += decoded.length;
  }
  return out;
}

}  // namespace

DecodedCodePoint decode_code_point(std::string_view text, std::size_t position) {
  assert(position < text.size() && "a position inside the text");
  const std::string_view rest = text.substr(position);
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t length = sequence_length(rest);
  if (length == 0) return {kInvalidCodePoint, maximal_subpart(rest)};
  // The payload bits of the lead byte, by sequence length.
  constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t value = lead & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(rest[i]) & 0x3F);
  return {value, length};
}

std::string decode_lossy(std::string_view bytes) {
  return decode_lossy_until(bytes, false);
}

std::string decode_lossy_before_nul(std::string_view bytes) {
  return decode_lossy_until(bytes, true);
}

}  // namespace utf8
