#include "text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\u3000\u3000", ""},
      {"\u00a0\u2028 apple pie \u0085\u2009", "apple pie"},
      {"\u200bword\ufeff", "\u200bword\ufeff"},  // zero-width space and BOM are not white space
      {"a\u3000b", "a\u3000b"},
      {" \xFF \xE2\x80 ", "\xFF \xE2\x80"},  // bytes that are not UTF-8 are kept, and stop the trim
      {" \xC0\xA0x", "\xC0\xA0x"},           // an overlong space is no space
  };
  for (const auto& [input, trimmed] : cases) EXPECT_EQ(text::trim_white_space(input), trimmed) << input;
}

}  // namespace
