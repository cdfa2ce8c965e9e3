/*
 * Checks that search text is split into terms at White_Space clusters and that substring matches
 * and replacements keep only whole grapheme clusters. Most tests are tables of named cases, each
 * compared in one loop, with the case name streamed into any failure so that the failing case is
 * shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/src/chars/grapheme_matches.h"
#include "core/src/chars/terms.h"
#include "core/src/history/replace_graphemes.h"

namespace {

using chars::GraphemeMatch;

// One splitting case: a name for failure messages, the input, and the terms expected in order.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> terms;
};

// A separator is a whole cluster, so a space followed by a combining accent separates and takes
// the accent with it, while a zero-width space or U+180E stays inside its term.
TEST(SplitTerms, CutsAtWhiteSpaceClusters) {
  const SplitCase cases[] = {
      {"spaces around and between", "  hello   world ", {"hello", "world"}},
      {"ideographic space", "a\u3000b", {"a", "b"}},
      {"zero-width space is no separator", "a\u200Bb", {"a\u200Bb"}},
      {"U+180E and BOM are no separators", "a\u180Eb\uFEFFc", {"a\u180Eb\uFEFFc"}},
      {"white space only", " \t\r\n\v\f \u00A0\u2028", {}},
      {"empty", "", {}},
      {"every White_Space code point separates",
       "a\u0085b\u1680c\u2000d\u200Ae\u2029f\u202Fg\u205Fh",
       {"a", "b", "c", "d", "e", "f", "g", "h"}},
      {"CR LF is one separator", "a\r\nb", {"a", "b"}},
      {"space with a combining accent separates, accent dropped", "a \u0301b", {"a", "b"}},
      {"e with a combining accent stays one term", "caf e\u0301 x", {"caf", "e\u0301", "x"}},
      {"ZWJ family and flag are kept whole",
       "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EF\U0001F1F5",
       {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F1EF\U0001F1F5"}},
      {"invalid bytes belong to the term", "a\xFF b", {"a\xFF", "b"}},
  };
  for (const SplitCase& c : cases) {
    // split_terms gives views, so they are copied into strings to compare with the expected owning
    // vector.
    const std::vector<std::string_view> got = chars::split_terms(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.terms) << c.name;
  }
}

// The second argument caps the number of terms: with three terms in the text, 0 gives none, 1
// gives "a" and 4 gives the same as no cap.
TEST(SplitTerms, StopsAfterTheFirstTerms) {
  using Terms = std::vector<std::string_view>;
  const std::string text = " a  b\u0301 c ";
  EXPECT_EQ(chars::split_terms(text, 0), Terms{});
  EXPECT_EQ(chars::split_terms(text, 1), Terms{"a"});
  EXPECT_EQ(chars::split_terms(text, 2), (Terms{"a", "b\u0301"}));
  EXPECT_EQ(chars::split_terms(text, 3), (Terms{"a", "b\u0301", "c"}));
  EXPECT_EQ(chars::split_terms(text, 4), chars::split_terms(text));
  EXPECT_EQ(chars::split_terms("x yz", 2), (Terms{"x", "yz"}));  // the last runs to the end
}

// Terms point into the given text (offsets 1 and 4 here, past the leading space and the space at
// 3), so the text must outlive them.
TEST(SplitTerms, TermsAreViewsIntoTheText) {
  const std::string text = " ab cd";
  const auto terms = chars::split_terms(text);
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].data(), text.data() + 1);
  EXPECT_EQ(terms[1].data(), text.data() + 4);
}

struct MatchCase {
  const char* name;
  std::string text;
  std::string pattern;
  std::vector<GraphemeMatch> matches;
};

// An occurrence counts only if it starts and ends on cluster boundaries; the search then goes on
// past it, so "aa" in "aaa" yields only {0, 2}.
TEST(FindGraphemeMatches, KeepsOnlyWholeClusters) {
  const MatchCase cases[] = {
      {"first e is inside e + accent", "e\u0301e", "e", {{3, 4}}},
      {"matches never overlap", "aaa", "aa", {{0, 2}}},
      {"empty pattern", "abc", "", {}},
      {"empty pattern, empty text", "", "", {}},
      {"pattern longer than text", "ab", "abc", {}},
      {"percent with accent is another character", "%\u0301", "%", {}},
      {"several plain matches", "a%b%c", "%", {{1, 2}, {3, 4}}},
      {"occurrence starting inside a rejected one", "\u00E9\u0301\u00E9", "\u00E9", {{4, 6}}},
      {"no case folding", "ABC", "b", {}},
      {"Hangul syllable jamo are one cluster", "\u1100\u1161x", "\u1100", {}},
      {"a flag pair is one cluster", "\U0001F1EF\U0001F1F5", "\U0001F1F5", {}},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(chars::find_grapheme_matches(c.text, c.pattern), c.matches) << c.name;
  }
}

// Only whole-cluster occurrences are replaced; the replacement may be longer than the pattern, and
// an empty one deletes it.
TEST(ReplaceGraphemes, ReplacesWholeClustersOnly) {
  EXPECT_EQ(history::replace_graphemes("%\u0301", "%", "\\%"), "%\u0301");
  EXPECT_EQ(history::replace_graphemes("no match here", "%", "\\%"), "no match here");
  EXPECT_EQ(history::replace_graphemes("50%_off", "%", "\\%"), "50\\%_off");
  EXPECT_EQ(history::replace_graphemes("a\"b\"", "\"", ""), "ab");
  EXPECT_EQ(history::replace_graphemes("\"\u0301x", "\"", ""), "\"\u0301x");
  EXPECT_EQ(history::replace_graphemes("abab", "ab", "xyz"), "xyzxyz");
}

}  // namespace
