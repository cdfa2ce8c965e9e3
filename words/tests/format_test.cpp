/*
 * Checks format_message against tables of input and expected output. It covers sequential and
 * positional directives over two text arguments, passed-over modifiers and unknown conversions,
 * malformed and overflowing positions, integers written in decimal whatever the conversion, and an
 * empty argument list.
 */
#include "words/src/lib/format.h"

#include <gtest/gtest.h>

namespace words {
namespace {

struct Case {
  const char* text;
  const char* expected;
};

TEST(FormatMessage, TwoTextArguments) {
  const std::vector<FormatArg> args = {Text{"A"}, Text{"B"}};
  // In "%18446744073709551615$@" the position fits 64 bits, so index = max - 1 is out of range and
  // the directive is copied. In "%é%@", the first byte of é is neither a modifier nor a
  // conversion, so "%" and that byte are copied and %@ takes A.
  const Case cases[] = {
      {"%@ and %@", "A and B"},
      {"%2$@ then %1$@", "B then A"},
      {"%2$@ %@", "B A"},  // a position does not move the counter
      {"%@ %1$@", "A A"},
      {"%0$@ %@", "A B"},  // position 0 is sequential
      {"%3$@", "%3$@"},
      {"%@ %@ %@", "A B %@"},
      {"100%% done", "100% done"},
      {"100%", "100%"},
      {"%ld and %5.2s", "A and B"},
      {"%.2f", "%.2f"},
      {"%.2f %@", "%.2f A"},
      {"%$@", "%$@"},
      {"%1$", "%1$"},
      {"%12", "%12"},
      {"按住 %@ 说话", "按住 A 说话"},
      {"", ""},
      {"%*d", "%*d"},
      {"%18446744073709551616$@ %@", "A B"},  // a position beyond 64 bits is sequential
      {"%18446744073709551615$@", "%18446744073709551615$@"},
      {"%1$-08.3lld|%2$X", "A|B"},
      {"%.%@", "%.%@"},  // the second % is the malformed directive's end; @ is text
      {"%é%@", "%éA"},
      {"%", "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_message(c.text, args), c.expected) << c.text;
}

TEST(FormatMessage, IntegersInDecimalWhateverTheConversion) {
  const Case cases[] = {{"%x", "255"}, {"%5d", "255"}, {"%X items", "255 items"}, {"%1$@", "255"}};
  for (const Case& c : cases) EXPECT_EQ(format_message(c.text, {Int{255}}), c.expected) << c.text;
  EXPECT_EQ(format_message("%d", {Int{-7}}), "-7");
  EXPECT_EQ(format_message("%d..%d", {Int{INT64_MIN}, Int{INT64_MAX}}),
            "-9223372036854775808..9223372036854775807");
  // Argument kinds are not checked against conversions: %d takes the Text and %@ the Int.
  EXPECT_EQ(format_message("%d of %@", {Text{"x"}, Int{3}}), "x of 3");
}

TEST(FormatMessage, NoArgumentsCopiesDirectivesButFoldsPercentPairs) {
  // Even with no arguments, each "%%" still folds to one "%".
  EXPECT_EQ(format_message("%@ is %d%% done, %1$@", {}), "%@ is %d% done, %1$@");
}

}  // namespace
}  // namespace words
