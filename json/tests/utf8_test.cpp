/*
 * Checks that utf8::valid accepts and rejects the listed byte sequences. Checks that utf8::append
 * gives the expected bytes for code points at each edge of the one- to four-byte forms, and that
 * valid accepts what append wrote.
 */
#include <gtest/gtest.h>

#include "json/utf8.h"

TEST(Utf8, ValidAndInvalidSequences) {
  EXPECT_TRUE(utf8::valid(""));
  EXPECT_TRUE(utf8::valid("ascii \x7f"));
  EXPECT_TRUE(
      utf8::valid("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"));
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
  // Taking sizeof minus one drops the literal's terminator but keeps its leading NUL byte, where a
  // plain char-pointer constructor would stop.
  EXPECT_EQ(out, std::string(kExpected, sizeof kExpected - 1));
  EXPECT_TRUE(utf8::valid(out));
}
