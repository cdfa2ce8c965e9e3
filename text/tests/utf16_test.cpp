/*
 * Tests conversion both ways between UTF-8 and UTF-16: surrogate pairs for characters above
 * U+FFFF, U+FFFD for malformed bytes, and unpaired surrogates either refused by to_utf8 or
 * replaced by to_utf8_replacing.
 */
#include "text/utf16.h"

#include <gtest/gtest.h>

TEST(Utf16, FromUtf8GivesUnitsAndSurrogatePairs) {
  EXPECT_EQ(utf16::from_utf8(""), u"");
  EXPECT_EQ(utf16::from_utf8("h\xC3\xA9llo"), u"h\u00e9llo");
  EXPECT_EQ(utf16::from_utf8("a\nb\r\n"), u"a\nb\r\n");
  EXPECT_EQ(utf16::from_utf8("\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u16string{0x20AC, 0xD83D, 0xDE00}));
  // The highest code point gives the highest pair of surrogates.
  EXPECT_EQ(utf16::from_utf8("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));
  // A zero unit is a character like any other, so the length is given explicitly.
  EXPECT_EQ(utf16::from_utf8(std::string_view("a\0b", 3)), std::u16string(u"a\0b", 3));
  // Malformed bytes, a surrogate spelt in UTF-8 among them, each become U+FFFD.
  EXPECT_EQ(utf16::from_utf8("x\xFFy\xED\xA0\x80"), u"x\uFFFDy\uFFFD\uFFFD\uFFFD");
}

TEST(Utf16, ToUtf8RefusesUnpairedSurrogatesOrReplacesThem) {
  const std::u16string pair = {u'a', 0xD83D, 0xDE00, u'b'};
  EXPECT_EQ(utf16::to_utf8(pair),
            "a\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(utf16::to_utf8(u"caf\u00e9 \u20ac"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(utf16::to_utf8(u""), "");
  // Each case holds an unpaired surrogate: a high one alone, a low one after ASCII, a pair in the
  // wrong order, and a high one before a non-surrogate.
  for (const std::u16string& bad : {std::u16string{0xD800}, std::u16string{u'a', 0xDC00},
                                    std::u16string{0xDE00, 0xD83D}, std::u16string{0xD83D, u'x'}}) {
    EXPECT_EQ(utf16::to_utf8(bad), std::nullopt);
  }
  EXPECT_EQ(utf16::to_utf8_replacing(std::u16string{u'a', 0xD800, u'b', 0xDE00, 0xD83D}),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf16::to_utf8_replacing(pair), *utf16::to_utf8(pair));
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(utf16::to_utf8_replacing(u"de-DE"), "de-DE");
  EXPECT_EQ(utf16::to_utf8_replacing(u"\u00E9\u4E2D\U0001F600"), "\u00E9\u4E2D\U0001F600");
  const char16_t lone_high[] = {u'e', u'n', 0xD800, u'-', 0};
  EXPECT_EQ(utf16::to_utf8_replacing(lone_high), "en\xEF\xBF\xBD-");
  // The leading low surrogate is unpaired, the next two units form a pair, and the final high one
  // is unpaired at the end.
  const char16_t lone_low_then_pair[] = {0xDC00, 0xD83D, 0xDE00, 0xD83D, 0};
  EXPECT_EQ(utf16::to_utf8_replacing(lone_low_then_pair), "\xEF\xBF\xBD\U0001F600\xEF\xBF\xBD");
}
