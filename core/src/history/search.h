#pragma once

#include <cstdint>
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

}  // namespace history
