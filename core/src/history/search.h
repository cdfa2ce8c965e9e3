#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/history/reader.h"

namespace history {

// Ids of the entries that match every term used of `search_text` (see
// search_terms), largest first, all of them. Never fails visibly: a failing
// search gives the empty list.
// Terms are matched as word prefixes through the full-text index, or as
// substrings of text or app when any term holds Thai, kana, CJK or Hangul
// (scripts the index's tokenizer does not cut into words).
std::vector<std::int64_t> search_ids(HistoryReader& reader, std::string_view search_text);

// What of a search text a search uses: its first terms, and of each term its
// first bytes, so that a pasted page answers about as fast as a few words do
// (and stays below SQLite's limit on the size of an expression). Real
// searches are a few short words.
inline constexpr std::size_t kMaxSearchTerms = 32;
inline constexpr std::size_t kMaxTermBytes = 64;
// The index's work grows with the words of all terms together (a term such
// as a,b,c is a phrase of three), so their sum is bounded too.
inline constexpr std::size_t kMaxSearchWords = 48;

// The steps of search_ids, each on its own so that they can be checked.

// The first kMaxSearchTerms terms of a search text, each cut to its whole
// clusters within kMaxTermBytes (see chars::grapheme_prefix), without double
// quotes; terms that are empty then, or the same as an earlier one (they
// would not change the answer), are dropped. The terms end before the first
// one that would bring their words (chars::word_count) past kMaxSearchWords;
// the first term is always kept.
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
