// The steps of search_ids, each on its own so that tests, benchmarks and the
// fuzzer can check them; the program itself calls only search_ids.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace history {

// What of a search text a search uses: its first terms, and of each term its
// first bytes, so that a pasted page answers about as fast as a few words do
// (and stays below SQLite's limit on the size of an expression). Real
// searches are a few short words.
inline constexpr std::size_t kMaxSearchTerms = 32;
inline constexpr std::size_t kMaxTermBytes = 64;
// The index's work grows with the words of all terms together (a term such
// as a,b,c is a phrase of three), so their sum is bounded too.
inline constexpr std::size_t kMaxSearchWords = 48;

// The first kMaxSearchTerms terms of the part of a search text before its
// first zero byte, each cut to its whole clusters within kMaxTermBytes (see
// chars::grapheme_prefix), without double quotes; terms that are empty then,
// or the same as an earlier one (they would not change the answer), are
// dropped. The terms end before the first one that would bring their words
// (chars::word_count) past kMaxSearchWords; the first term is always kept.
std::vector<std::string> search_terms(std::string_view search_text);

// True when any term holds a character of a script that takes the substring path.
bool needs_substring_search(const std::vector<std::string>& terms);

// The MATCH text: every term as a quoted prefix phrase, space-separated.
std::string full_text_match(const std::vector<std::string>& terms);

// The LIKE pattern of one term: wildcards and the escape character escaped.
std::string like_pattern(std::string_view term);

// The substring query for `term_count` terms.
std::string substring_sql(std::size_t term_count);

}  // namespace history
