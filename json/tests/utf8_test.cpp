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
