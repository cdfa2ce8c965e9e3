// The user-interface texts of the apps "pell" and "splat" in ten languages,
// keyed by their English text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "words/src/lib/format.h"
#include "words/src/lib/language.h"

namespace words {

// The string table of one app in one language.
struct Words {
  // One of the ten language codes.
  std::string lang;
  // English text to the text in `lang`; empty when the app has no tables.
  std::map<std::string, std::string> texts;
};

// Loads the table of `app` ("pell" or "splat") in `lang`; a code outside the ten
// (compared exactly) loads English. Nothing is reported: an unknown app or a
// table that does not parse gives no texts, so every key shows as itself.
Words load_words(std::string_view app, std::string_view lang);

// The members of a table's text, a JSON object whose values are strings, with
// white space around it allowed; empty when the text is anything else. A key
// that repeats keeps its last value.
std::map<std::string, std::string> parse_texts(std::string_view table);

// The text of `key` (compared byte for byte), or the key itself when it has
// none; with arguments, filled in by format_message, otherwise unchanged.
std::string translate(const Words& words, std::string_view key, const std::vector<FormatArg>& args = {});

}  // namespace words
