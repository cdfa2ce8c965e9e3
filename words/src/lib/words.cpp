/*
 * Loads an app's built-in string table and looks up texts in it. load_words settles the language
 * on a known code, fetches the embedded JSON table and parses it with parse_texts. translate then
 * finds a key and fills its arguments with format_message.
 */
#include "words/src/lib/words.h"

#include "json/json.h"
#include "words/src/lib/tables.h"

namespace words {
namespace {

std::string_view settle_language(std::string_view lang) {
  for (std::string_view known : kLanguages) {
    if (lang == known) return known;
  }
  return kEnglish;
}

}  // namespace

std::map<std::string, std::string> parse_texts(std::string_view table) {
  std::map<std::string, std::string> texts;
  json::Reader reader(table);
  if (!reader.begin_object()) return {};
  while (true) {
    auto key = reader.next_key();
    // The outer optional being empty is a read error, and the inner one being empty is the
    // object's end. Any malformed member empties the whole result, members already read included.
    if (!key) return {};
    if (!*key) break;
    auto value = reader.string();
    if (!value) return {};
    texts.insert_or_assign(std::move(**key), std::move(*value));
  }
  if (!reader.finish()) return {};
  return texts;
}

Words load_words(std::string_view app, std::string_view lang) {
  // The language is settled before the app is checked, so an unknown app still reports a known
  // code: "xx" gives "en".
  Words words{.lang = std::string(settle_language(lang)), .texts = {}};
  if (app != "pell" && app != "splat") return words;
  if (auto table = embedded_table(app, words.lang)) {
    words.texts = parse_texts(*table);
  }
  return words;
}

std::string translate(const Words& words, std::string_view key, const std::vector<FormatArg>& args) {
  const auto found = words.texts.find(std::string(key));
  // A missing key stands for itself, so its own directives are still filled by the arguments.
  std::string text = found != words.texts.end() ? found->second : std::string(key);
  if (args.empty()) return text;
  return format_message(text, args);
}

}  // namespace words
