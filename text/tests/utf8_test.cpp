/*
 * Tests the UTF-8 helpers: validation, encoding, decoding single code points, and the lossy
 * decoders that put one U+FFFD for each maximal ill-formed subpart and can stop at a zero byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

TEST(Utf8, ValidAndInvalidSequences) {
  EXPECT_TRUE(utf8::valid(""));
  EXPECT_TRUE(utf8::valid("ascii \x7f"));
  // Sequences at the edges: the first and last two-byte values, the first three-byte value, each
  // side of the surrogate gap, the first four-byte value and U+10FFFF.
  EXPECT_TRUE(
      utf8::valid("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"));
  // Each fails: a stray continuation byte, an overlong two-, three- and four-byte form, a
  // truncated sequence, a surrogate, a value past U+10FFFF, a lead above F4, an invalid byte, and
  // a truncation after ASCII.
  for (const char* bad : {"\x80", "\xC1\xBF", "\xC2", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
                          "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "ok\xE2\x82"}) {
    EXPECT_FALSE(utf8::valid(bad)) << bad;
  }
}

TEST(Utf8, AppendEncodesEveryLengthAndReadsBackValid) {
  std::string out;
  for (char32_t code_point : {U'\0', U'A', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000',
                              U'\xFFFD', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    utf8::append(out, code_point);
  }
  static constexpr char kExpected[] =
      "\0A\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBF"
      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
  // sizeof counts the literal's closing NUL; the explicit length keeps the leading zero from
  // U+0000.
  EXPECT_EQ(out, std::string(kExpected, sizeof kExpected - 1));
  EXPECT_TRUE(utf8::valid(out));
}

TEST(DecodeCodePoint, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are skipped, since append asserts on them.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string encoded;
    utf8::append(encoded, c);
    const utf8::DecodedCodePoint decoded = utf8::decode_code_point(encoded, 0);
    ASSERT_EQ(decoded.code_point, c);
    ASSERT_EQ(decoded.length, encoded.size());
  }
}

TEST(DecodeUtf8Lossy, StopsAtEveryPositionAndLength) {
  // The ASCII scan works a word at a time; check every offset of a stop.
  for (std::size_t length = 1; length <= 41; ++length) {
    // Lengths up to 41 reach a full 32-byte block, the 8-byte loop and the overlapping tails, with
    // the stop byte at every offset.
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      // A zero byte ends decode_lossy_before_nul, but decode_lossy keeps it.
      text[at] = '\0';
      EXPECT_EQ(utf8::decode_lossy_before_nul(text), std::string(at, 'a')) << length << " " << at;
      EXPECT_EQ(utf8::decode_lossy(text), text);
      // An invalid byte becomes one U+FFFD in both decoders.
      text[at] = '\xFF';
      const std::string replaced = text.substr(0, at) + "\uFFFD" + text.substr(at + 1);
      EXPECT_EQ(utf8::decode_lossy_before_nul(text), replaced) << length << " " << at;
      EXPECT_EQ(utf8::decode_lossy(text), replaced) << length << " " << at;
    }
  }
}

TEST(DecodeUtf8Lossy, OneReplacementPerMaximalSubpart) {
  const std::string fffd = "\uFFFD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\u00E9 \u65E5\u672C \U0001F600", "caf\u00E9 \u65E5\u672C \U0001F600"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC0\xAF", fffd + fffd},             // overlong lead bytes
      {"\xE0\x80\x80", fffd + fffd + fffd},  // E0 needs A0..BF next
      {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate
      {"\xE6\x97"
       "x",
       fffd + "x"},                                     // truncated three-byte sequence is one subpart
      {"\xF0\x9F\x98", fffd},                           // truncated at the end
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
      {"\x80\x80", fffd + fffd},
      {"\xF1\x80\x80\xE1\x80\xC2"
       "A",
       fffd + fffd + fffd + "A"},  // the standard's example
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::decode_lossy(c.bytes), c.text);

  using namespace std::string_literals;
  EXPECT_EQ(utf8::decode_lossy("a\0b"s), "a\0b"s);
  EXPECT_EQ(utf8::decode_lossy_before_nul("a\0b"s), "a");
  EXPECT_EQ(utf8::decode_lossy_before_nul("0123456789\0abcdef"s), "0123456789");
  EXPECT_EQ(utf8::decode_lossy_before_nul("a\xFF\0b"s), "a" + fffd);
  // The truncated sequence cut short by the zero byte is one subpart, so one U+FFFD, and nothing
  // after the zero is read.
  EXPECT_EQ(utf8::decode_lossy_before_nul("\xE6\x97\0\xE6"s), fffd);
  EXPECT_EQ(utf8::decode_lossy_before_nul("\xE6\x97\xA5\0x"s), "\u65E5");
}
