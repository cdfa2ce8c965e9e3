/*
 * Tests is_valid_utf8 on well-formed and malformed byte strings. It must accept the empty string
 * and an embedded zero byte, and refuse overlong forms, surrogates, code points past the limit,
 * invalid lead bytes, truncated sequences and bad continuation bytes.
 */
#include "window/services/utf8.h"

#include <gtest/gtest.h>

namespace services {
namespace {

TEST(Utf8, AcceptsWellFormedText) {
  for (std::string_view text : {"", "plain", "d\xc3\xa9j\xc3\xa0", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"}) {
    EXPECT_TRUE(is_valid_utf8(text)) << text;
  }
  // The explicit length of 3 keeps the zero byte in the view. Without it the literal would stop at
  // "a". A zero byte counts as valid text.
  EXPECT_TRUE(is_valid_utf8(std::string_view("a\0b", 3)));
}

TEST(Utf8, RefusesMalformedText) {
  for (std::string_view text : {
           "\x80",              // stray continuation
           "\xc0\xaf",          // overlong
           "\xc1\xbf",          // overlong
           "\xe0\x80\xaf",      // overlong
           "\xf0\x80\x80\xaf",  // overlong
           "\xed\xa0\x80",      // surrogate
           "\xed\xbf\xbf",      // surrogate
           "\xf4\x90\x80\x80",  // above U+10FFFF
           "\xf5\x80\x80\x80",  // invalid lead
           "\xff",              // invalid byte
           "\xe2\x82",          // truncated
           "\xf0\x9f\x98",      // truncated
           "\xc3",              // truncated
           "\xe2\x28\xa1",      // bad continuation
       }) {
    // PrintToString shows the bytes escaped, since malformed text would print unreadably.
    EXPECT_FALSE(is_valid_utf8(text)) << testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace services
