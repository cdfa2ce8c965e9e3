/*
 * Tests the search path in two layers. The first layer is the pure steps that turn a search text
 * into terms, choose between a full-text prefix match and a LIKE substring match by script range,
 * and build LIKE patterns and SQL. The second layer is end-to-end searches on a real database file
 * laid out by the core's schema. SearchTest writes fourteen rows with fixed ids, so each expected
 * result can be spelled out as an id list, newest id first. Every search goes through a
 * HistoryReader opened on the History store. HistoryInspection counts the statements a search
 * leaves cached.
 */
#include <gtest/gtest.h>

#include "core/src/chars/terms.h"
#include "core/src/history/inspection.h"
#include "core/src/history/reader.h"
#include "core/src/history/search.h"
#include "core/src/history/search_steps.h"
#include "core/tests/history_fixture.h"

namespace {

using test_support::TempFolder;
using Ids = std::vector<std::int64_t>;

// Terms split at spaces and tabs, and quote characters vanish from inside a term. A term that ends
// up empty, like the lone quotes in the second case, is dropped rather than kept as "". The
// zero-byte cases use the sized std::string constructor, because a plain literal would stop at the
// zero byte before search_terms ever saw it.
TEST(SearchSteps, QuotesAreRemovedAndEmptyTermsDropped) {
  using Terms = std::vector<std::string>;
  EXPECT_EQ(history::search_terms("a\"b"), Terms{"ab"});
  EXPECT_EQ(history::search_terms(" \"\" \" \t"), Terms{});
  EXPECT_EQ(history::search_terms("\"hello\" wor"), (Terms{"hello", "wor"}));
  // A quote carrying a combining mark is another character and stays.
  EXPECT_EQ(history::search_terms("\"\u0301x"), Terms{"\"\u0301x"});
  // Nothing after a zero byte is searched for.
  EXPECT_EQ(history::search_terms(std::string("ab c\0d e", 8)), (Terms{"ab", "c"}));
  EXPECT_EQ(history::search_terms(std::string("\0ab", 3)), Terms{});
}

// `count` copies of `term`, one space after each.
std::string repeated(std::string_view term, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(term).append(" ");
  return text;
}

// "w0 w1 w2 ...": `count` different terms from `first` on.
std::string numbered(std::size_t first, std::size_t count) {
  std::string text;
  for (std::size_t i = first; i < first + count; ++i) text += "w" + std::to_string(i) + " ";
  return text;
}

TEST(SearchSteps, OnlyTheFirstTermsAndTheirFirstBytesAreUsed) {
  using Terms = std::vector<std::string>;
  const std::size_t kMax = history::kMaxSearchTerms;
  EXPECT_GE(kMax, 32u);
  // Offering 1000 more terms than kMax gives the same list as offering exactly kMax, so the
  // surplus is cut off before anything else.
  EXPECT_EQ(history::search_terms(numbered(0, kMax + 1000)), history::search_terms(numbered(0, kMax)));
  EXPECT_EQ(history::search_terms(numbered(0, kMax)).size(), kMax);
  // A term of quotes only counts among them, though it is dropped afterwards;
  // a repeated term adds nothing and is dropped too.
  EXPECT_EQ(history::search_terms("\"\" " + numbered(0, kMax)).size(), kMax - 1);
  // Both the second "a" and the quoted "a" are duplicates and vanish. "B" stays, so duplicates are
  // compared with case kept.
  EXPECT_EQ(history::search_terms("a b a \"a\" B"), (Terms{"a", "b", "B"}));

  // Terms are cut at a cluster boundary; a single longer cluster stays whole.
  const std::size_t kBytes = history::kMaxTermBytes;
  // Each x is its own cluster, so a run of kBytes + 1 x's is cut to exactly kBytes.
  EXPECT_EQ(history::search_terms(std::string(kBytes + 1, 'x') + " y"),
            (Terms{std::string(kBytes, 'x'), "y"}));
  std::string marked;
  while (marked.size() + 3 <= kBytes) marked += "e\u0301";
  EXPECT_EQ(history::search_terms(marked + "e\u0301e"), Terms{marked});
  // This builds one "e" followed by combining marks until it is longer than kBytes: a single
  // cluster that is too long, which the expectation keeps whole.
  std::string one_cluster = "e";
  while (one_cluster.size() <= kBytes) one_cluster += "\u0301";
  EXPECT_EQ(history::search_terms(one_cluster + " y"), (Terms{one_cluster, "y"}));
  const std::string megabyte(1 << 20, 'z');
  // A megabyte with no separator becomes one term of its first kBytes bytes.
  EXPECT_EQ(history::search_terms(megabyte), Terms{megabyte.substr(0, kBytes)});
}

// The table fixes how chars::word_count counts punctuation, combining marks, CJK, private-use
// characters and invalid bytes. The search word budget below is measured with it.
TEST(SearchSteps, TheWordsOfAllTermsAreBoundedTogether) {
  const std::pair<std::string, std::size_t> counts[] = {
      {"", 0},
      {"word", 1},
      {"a,b.c", 3},
      {"e\u0301x", 2},
      {"\u65E5\u672C\u8A9E", 1},
      {"a\u2014b", 2},
      {"\uE000\uE001", 1},
      {"x1\u00B2 --", 1},
      {"\xFF\xFE"
       "a",
       1},
  };
  for (const auto& [term, count] : counts) EXPECT_EQ(chars::word_count(term), count) << term;

  // Terms of three words each: those that fit in the budget, whole, in order.
  const std::size_t kFit = history::kMaxSearchWords / 3;
  // Each "wN.x.y" term is three words, so only kFit of the kFit + 5 offered terms fit the budget.
  std::string text;
  for (std::size_t i = 0; i < kFit + 5; ++i) text += "w" + std::to_string(i) + ".x.y ";
  const auto terms = history::search_terms(text);
  ASSERT_EQ(terms.size(), kFit);
  EXPECT_EQ(terms.back(), "w" + std::to_string(kFit - 1) + ".x.y");
  // A term that would overflow ends them, though a later one would fit.
  std::string dotted;
  while (dotted.size() < 2 * history::kMaxTermBytes) dotted += "a.";
  // `dotted` is cut to kMaxTermBytes bytes of "a." pairs, which is kMaxTermBytes / 2 words. The
  // next term, "b." plus dotted, would overflow the budget and ends the list, so "c" is dropped
  // even though it would fit.
  const auto cut = history::search_terms(dotted + " b." + dotted + " c");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(chars::word_count(cut[0]), history::kMaxTermBytes / 2);
}

TEST(SearchSteps, FullTextTermsArePrefixPhrases) {
  // Each term is wrapped in double quotes with a trailing *, and the terms are joined by a space.
  EXPECT_EQ(history::full_text_match({"hello", "wor"}), "\"hello\"* \"wor\"*");
}

// The cases sit at the edges of each range: the code point just before, the first and last inside,
// and the one just after. The ranges that choose the substring path are U+0E00–U+0E7F,
// U+3040–U+30FF, U+3400–U+4DBF, U+4E00–U+9FFF, U+AC00–U+D7AF and U+F900–U+FAFF. U+20000 does not.
// The last case shows that one such term in a mixed query is enough.
TEST(SearchSteps, ScriptRangesChooseTheSubstringPath) {
  const struct {
    const char* text;
    bool substring;
  } cases[] = {
      {"plain latin", false},
      {"caf\u00E9 \u00FC", false},
      {"\u0DFF", false},
      {"\u0E00", true},
      {"\u0E7F", true},
      {"\u0E80", false},
      {"\u303F", false},
      {"\u3040", true},
      {"\u30FF", true},
      {"\u3100", false},
      {"\u3400", true},
      {"\u4DBF", true},
      {"\u4DC0", false},
      {"\u4E00", true},
      {"\u9FFF", true},
      {"\uA000", false},
      {"\uAC00", true},
      {"\uD7AF", true},
      {"\uD7B0", false},
      {"\uF8FF", false},
      {"\uF900", true},
      {"\uFAFF", true},
      {"\uFB00", false},
      {"\U00020000", false},
      {"hello \u65E5\u672C", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(history::needs_substring_search(history::search_terms(c.text)), c.substring) << c.text;
  }
}

TEST(SearchSteps, LikePatternsEscapeBackslashFirst) {
  EXPECT_EQ(history::like_pattern("50%_off"), "%50\\%\\_off%");
  EXPECT_EQ(history::like_pattern("a\\b"), "%a\\\\b%");
  EXPECT_EQ(history::like_pattern("\\%"), "%\\\\\\%%");
  EXPECT_EQ(history::like_pattern("%\u0301"), "%%\u0301%");  // one cluster: not escaped
  // Each term needs two placeholders, one for text and one for app. The terms are ANDed and the
  // ids are returned in descending order.
  EXPECT_EQ(history::substring_sql(2),
            "SELECT id FROM dictations WHERE (text LIKE ? ESCAPE '\\' OR app LIKE ? ESCAPE '\\') AND "
            "(text LIKE ? ESCAPE '\\' OR app LIKE ? ESCAPE '\\') ORDER BY id DESC");
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core connection creates the schema and writes the rows with their fixed ids, all with
    // time 1.0. It closes at the end of SetUp, before any search runs.
    auto core = history_test::core_connection(path);
    const struct {
      std::int64_t id;
      const char* text;
      std::optional<std::string_view> app;
    } rows[] = {
        {1, "Hello world", "Notes"},
        {2, "H\u00C9LLO Wordsmith", std::nullopt},
        {3, "say hello to the world", "Mail"},
        {4, "wor is a prefix here", "HELLO app"},
        {5, "helloworld", std::nullopt},
        {6, "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", "Notes"},
        {7, "50%_off sale \u65E5\u672C", std::nullopt},
        {8, "50 big off sale \u65E5\u672C", std::nullopt},
        {9, "\uC548\uB155\uD558\uC138\uC694 world", std::nullopt},
        {10, "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", std::nullopt},
        {11, "\u30AB\u30BF\u30AB\u30CA", std::nullopt},
        {12, "ab cd", std::nullopt},
        {13, "cafe\u0301 \u65E5\u672C", std::nullopt},
        {14, "back\\slash \u65E5\u672C", std::nullopt},
    };
    for (const auto& row : rows) history_test::insert_entry(core.get(), row.text, 1.0, row.app, row.id);
    auto opened = history::open_reader(store);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    ASSERT_TRUE(*opened);
    reader = std::move(*opened);
  }

  Ids search(std::string_view text) { return history::search_ids(*reader, text); }

  TempFolder folder;
  std::filesystem::path path = folder.path() / "History.sqlite";
  // `store` is declared after `path` so that `path` is already initialised when `store{path}` is
  // constructed. Reordering these members breaks that.
  history::History store{path};
  std::unique_ptr<history::HistoryReader> reader;
};

TEST_F(SearchTest, FullTextPrefixMatchIgnoresCaseAndAccents) {
  // Row 4 matches through its app "HELLO app" plus its text, and row 2 matches through case and
  // accent folding. Row 5, "helloworld", is missing because "wor" never starts a word there, yet
  // it does match "HELLO" alone.
  EXPECT_EQ(search("hello wor"), (Ids{4, 3, 2, 1}));
  EXPECT_EQ(search("HELLO"), (Ids{5, 4, 3, 2, 1}));
  EXPECT_EQ(search("h\u00E9llo wordsm"), Ids{2});
  EXPECT_EQ(search("a\"b"), Ids{12});
  EXPECT_EQ(search("notes"), (Ids{6, 1}));  // the application name is indexed too
}

TEST_F(SearchTest, SubstringPathForCjkKanaHangulAndThai) {
  EXPECT_EQ(search("\u672C\u8A9E"), Ids{6});
  EXPECT_EQ(search("\u30BF\u30AB"), Ids{11});
  EXPECT_EQ(search("\uB155\uD558"), Ids{9});
  EXPECT_EQ(search("\u0E27\u0E31\u0E2A"), Ids{10});
  // One Japanese term sends the Latin one down the same path: a substring of
  // text or application, every term required.
  EXPECT_EQ(search("notes \u65E5\u672C"), Ids{6});
  // "ale" is found inside "sale" in rows 7 and 8, which a prefix match on whole words would miss.
  EXPECT_EQ(search("ale \u65E5\u672C"), (Ids{8, 7}));
  EXPECT_EQ(search("nothere \u65E5\u672C"), Ids{});
}

TEST_F(SearchTest, WildcardsMatchThemselvesUnlessTheyCarryAMark) {
  // % and _ are escaped, so only row 7's literal "50%_off" matches, not row 8's "50 big off".
  EXPECT_EQ(search("50%_off \u65E5\u672C"), Ids{7});
  EXPECT_EQ(search("k\\s \u65E5\u672C"), Ids{14});
  // Here the underscore stays unescaped, so it works as LIKE's one-character wildcard and matches
  // the e of row 13 before its mark.
  EXPECT_EQ(search("_\u0301 \u65E5\u672C"), Ids{13});  // the underscore is one cluster with the mark
}

TEST_F(SearchTest, QueriesThatFtsRejectsGiveNothing) {
  // The quote joined to a mark survives term cleaning, and full-text search rejects the resulting
  // expression. The search then returns nothing rather than an error.
  EXPECT_EQ(search("hello\"\u0301"), Ids{});  // unbalanced quote
}

// A search text answers as its part before the first zero byte, on either path.
TEST_F(SearchTest, TextAfterAZeroByteIsIgnored) {
  using namespace std::string_literals;
  // The cases cover both paths. "\0hello" leaves no terms at all.
  const struct {
    std::string text;
    Ids ids;
  } cases[] = {
      {"hello\0"s, {5, 4, 3, 2, 1}},
      {"hello\0world"s, {5, 4, 3, 2, 1}},
      {"hello wor\0ld"s, {4, 3, 2, 1}},
      {"\u672C\u8A9E\0"s, {6}},
      {"\u672C\u8A9E\0\u30AB"s, {6}},
      {"ale \u65E5\0nothere"s, {8, 7}},
      {"\0hello"s, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.text), c.ids) << testing::PrintToString(c.text);
}

TEST_F(SearchTest, TextsWithoutTermsAreNotQueried) {
  EXPECT_EQ(search(" \t\n "), Ids{});
  EXPECT_EQ(search("\"\" \""), Ids{});
  // No statement is cached, so a text with no terms returns before the database is touched.
  EXPECT_EQ(history::HistoryInspection::cached_statements(*reader), 0u);
}

TEST_F(SearchTest, RepeatedSearchesReuseTheirStatements) {
  search("hello");
  search("wor ld");
  search("\u65E5 a");
  search("\u672C b");
  // Four searches leave two statements. The full-text searches, with one and two terms, share one.
  // The two substring searches, each with two terms, share the other.
  EXPECT_EQ(history::HistoryInspection::cached_statements(*reader), 2u);
}

// A pasted page answers as its first terms do; the terms beyond them (here
// ones that match nothing, or more than SQLite can take in one expression)
// play no part.
TEST_F(SearchTest, LongTextsAnswerAsTheirFirstTerms) {
  const std::size_t kMax = history::kMaxSearchTerms;
  // Repeats of "wor" use up term places, so "hello" plus kMax - 1 copies already fills the limit.
  // Every "nothere" comes after it and is cut off. If "nothere" were kept, it would match nothing
  // and empty the result.
  const std::string full_text_start = "hello " + repeated("wor", kMax - 1);
  EXPECT_EQ(search(full_text_start), (Ids{4, 3, 2, 1}));
  EXPECT_EQ(search(full_text_start + repeated("nothere", 100000)), (Ids{4, 3, 2, 1}));

  const std::string cjk_start = "\u65E5\u672C " + repeated("\u65E5", kMax - 1);
  EXPECT_EQ(search(cjk_start), (Ids{14, 13, 8, 7, 6}));
  EXPECT_EQ(search(cjk_start + repeated("\u7121", 2000)), (Ids{14, 13, 8, 7, 6}));
  // 2000 copies of one character reduce to a single term, which matches rows 6, 7, 8, 13 and 14.
  EXPECT_EQ(search(repeated("\u65E5", 2000)), (Ids{14, 13, 8, 7, 6}));
}

TEST(SearchMany, AllMatchesLargestFirst) {
  TempFolder folder;
  const auto path = folder.path() / "History.sqlite";
  auto core = history_test::core_connection(path);
  history_test::exec(core.get(), "BEGIN");
  // Five of every eight rows match, so 400 rows give 250. The last matching row is i = 396, which
  // gets id 397.
  for (int i = 0; i < 400; ++i) history_test::insert_entry(core.get(), i % 8 < 5 ? "a match here" : "other");
  history_test::exec(core.get(), "COMMIT");
  history::History store(path);
  auto reader = std::move(*history::open_reader(store));
  const Ids ids = history::search_ids(*reader, "match");
  ASSERT_EQ(ids.size(), 250u);
  EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
  EXPECT_EQ(ids.front(), 397);
}

}  // namespace
