/*
 * Turns typed search text into the ids of matching entries. search_terms cleans and limits the
 * terms. search_ids then runs one of two queries: a full-text MATCH built by full_text_match, or,
 * when a term holds a script the tokenizer does not split, a LIKE query from substring_sql with
 * one escaped pattern per term, bound twice. Both queries run on the reader's connection and give
 * ids largest first.
 */
#include "core/src/history/search.h"

#include <algorithm>

#include "core/src/chars/graphemes.h"
#include "core/src/chars/terms.h"
#include "core/src/history/query.h"
#include "core/src/history/replace_graphemes.h"
#include "core/src/history/search_steps.h"
#include "text/utf8.h"

namespace history {

namespace {

inline constexpr std::string_view kFullTextSql =
    "SELECT rowid FROM dictations_fts WHERE dictations_fts MATCH ? ORDER BY rowid DESC";
// substring_sql joins one of these per term with AND, and both placeholders take the same pattern.
inline constexpr std::string_view kTermCondition = "(text LIKE ? ESCAPE '\\' OR app LIKE ? ESCAPE '\\')";

bool in_substring_script(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0E7F)      // Thai
         || (c >= 0x3040 && c <= 0x30FF)   // Hiragana and Katakana
         || (c >= 0x3400 && c <= 0x4DBF)   // CJK Unified Ideographs Extension A
         || (c >= 0x4E00 && c <= 0x9FFF)   // CJK Unified Ideographs
         || (c >= 0xAC00 && c <= 0xD7AF)   // Hangul Syllables
         || (c >= 0xF900 && c <= 0xFAFF);  // CJK Compatibility Ideographs
}

}  // namespace

std::vector<std::string> search_terms(std::string_view search_text) {
  // MATCH and LIKE read their text only up to a zero byte, so a term going
  // past one would reach them cut (a quote left open, a pattern without its
  // closing wildcard): the search ends where the text does for them.
  search_text = search_text.substr(0, search_text.find('\0'));
  std::vector<std::string> terms;
  std::size_t words = 0;
  // split_terms caps the number of terms. Each term is cut to kMaxTermBytes on a grapheme boundary
  // and loses its quote graphemes, since full_text_match wraps every term in quotes.
  for (std::string_view term : chars::split_terms(search_text, kMaxSearchTerms)) {
    std::string unquoted = replace_graphemes(chars::grapheme_prefix(term, kMaxTermBytes), "\"", "");
    if (unquoted.empty() || std::ranges::find(terms, unquoted) != terms.end()) continue;
    words += chars::word_count(unquoted);
    // The word budget ends the list, but the first term that is kept stays, however many words it
    // has.
    if (words > kMaxSearchWords && !terms.empty()) break;
    terms.push_back(std::move(unquoted));
  }
  return terms;
}

bool needs_substring_search(const std::vector<std::string>& terms) {
  for (const std::string& term : terms) {
    for (std::size_t i = 0; i < term.size();) {
      const utf8::DecodedCodePoint decoded = utf8::decode_code_point(term, i);
      // A single code point in these scripts switches every term to substring search.
      if (in_substring_script(decoded.code_point)) return true;
      i += decoded.length;
    }
  }
  return false;
}

// For the terms foo and bar this gives "foo"* "bar"*, so each term is a quoted phrase matched as a
// prefix.
std::string full_text_match(const std::vector<std::string>& terms) {
  std::string match;
  for (const std::string& term : terms) {
    if (!match.empty()) match += ' ';
    match += '"';
    match += term;
    match += "\"*";
  }
  return match;
}

std::string like_pattern(std::string_view term) {
  // Backslashes must be escaped first; escaping them later would double the backslashes added
  // before % and _. For example, 5%_a becomes %5\%\_a%.
  std::string escaped = replace_graphemes(term, "\\", "\\\\");
  escaped = replace_graphemes(escaped, "%", "\\%");
  escaped = replace_graphemes(escaped, "_", "\\_");
  return "%" + escaped + "%";
}

// For a term_count of 2, this is the SELECT with two copies of kTermCondition joined by AND,
// newest first.
std::string substring_sql(std::size_t term_count) {
  std::string sql = "SELECT id FROM dictations WHERE ";
  for (std::size_t i = 0; i < term_count; ++i) {
    if (i > 0) sql += " AND ";
    sql += kTermCondition;
  }
  sql += " ORDER BY id DESC";
  return sql;
}

std::vector<std::int64_t> search_ids(HistoryReader& reader, std::string_view search_text) {
  const std::vector<std::string> terms = search_terms(search_text);
  if (terms.empty()) return {};

  std::expected<std::vector<std::int64_t>, std::string> ids;
  if (needs_substring_search(terms)) {
    std::vector<std::string> patterns;
    patterns.reserve(terms.size());
    for (const std::string& term : terms) patterns.push_back(like_pattern(term));
    std::vector<SqlParam> params;
    // Each term adds two parameters, in the order of its condition's placeholders; patterns lives
    // on through the query because the Text views borrow it.
    params.reserve(2 * patterns.size());
    for (const std::string& pattern : patterns) {
      params.push_back(Text{pattern});  // text
      params.push_back(Text{pattern});  // app
    }
    ids = reader.with_database(
        [&](Database& database) { return query_ids(database, substring_sql(terms.size()), params); });
  } else {
    const std::string match = full_text_match(terms);
    const SqlParam params[] = {Text{match}};
    ids = reader.with_database([&](Database& database) { return query_ids(database, kFullTextSql, params); });
  }
  // A failed query is answered as no matches.
  if (!ids) return {};
  return std::move(*ids);
}

}  // namespace history
