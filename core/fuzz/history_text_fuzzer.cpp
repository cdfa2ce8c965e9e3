// Search texts come from the user as typed: splitting, quote removal and LIKE
// escaping must hold their invariants on any bytes.
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/src/chars/grapheme_matches.h"
#include "core/src/chars/graphemes.h"
#include "core/src/chars/terms.h"
#include "core/src/history/replace_graphemes.h"
#include "core/src/history/search.h"
#include "core/src/history/search_steps.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Whether `text` LIKE `pattern` ESCAPE '\\', as the substring search asks it.
bool sqlite_like(std::string_view text, std::string_view pattern) {
  static sqlite3* connection = [] {
    sqlite3* opened = nullptr;
    sqlite3_open(":memory:", &opened);
    return opened;
  }();
  static sqlite3_stmt* statement = [] {
    sqlite3_stmt* prepared = nullptr;
    sqlite3_prepare_v2(connection, "SELECT ?1 LIKE ?2 ESCAPE '\\'", -1, &prepared, nullptr);
    return prepared;
  }();
  sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
  const bool matched = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
  sqlite3_reset(statement);
  return matched;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte, if any, picks a pattern out of the rest.
  const std::size_t split = size == 0 ? 0 : 1 + data[0] % size;
  const std::string_view text = input.substr(0, split);
  const std::string_view pattern = input.substr(split, 3);

  const auto boundaries = chars::grapheme_boundaries(text);
  check(boundaries.front() == 0 && boundaries.back() == text.size());

  for (std::string_view term : chars::split_terms(input)) {
    check(!term.empty());
    check(term.data() >= input.data() && term.data() + term.size() <= input.data() + input.size());
  }

  std::size_t previous_end = 0;
  for (const chars::GraphemeMatch& match : chars::find_grapheme_matches(text, pattern)) {
    check(match.start < match.end && match.start >= previous_end);
    check(text.substr(match.start, match.end - match.start) == pattern);
    previous_end = match.end;
  }
  const std::string replaced = history::replace_graphemes(text, pattern, "");
  check(replaced.size() <= text.size());

  for (const std::string& term : history::search_terms(input)) {
    check(!term.empty());
    check(term.find('\0') == std::string::npos);
    const std::string like = history::like_pattern(term);
    check(like.front() == '%' && like.back() == '%');
    // When every wildcard and backslash stood alone (none carries a mark), all
    // were escaped, and the pattern finds the term in itself.
    const auto count = [](std::string_view s, char c) { return std::count(s.begin(), s.end(), c); };
    if (count(like, '\\') == 2 * count(term, '\\') + count(term, '%') + count(term, '_')) {
      check(sqlite_like(term, like));
    }
  }
  const std::string match = history::full_text_match(history::search_terms(input));
  check(match.find('\0') == std::string::npos);
  return 0;
}
