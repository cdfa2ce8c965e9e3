#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/history/reader.h"

namespace history {

// Ids of the entries that match every term of `search_text`, largest first,
// all of them. Never fails visibly: a failing search gives the empty list.
// Terms are matched as word prefixes through the full-text index, or as
// substrings of text or app when any term holds Thai, kana, CJK or Hangul
// (scripts the index's tokenizer does not cut into words).
std::vector<std::int64_t> search_ids(HistoryReader& reader, std::string_view search_text);

// The steps of search_ids, each on its own so that they can be checked.

// The terms of a search text, without double quotes; empty terms dropped.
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
