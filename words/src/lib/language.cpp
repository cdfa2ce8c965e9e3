/*
 * Maps language tags, and the settings LanguageSources gathers, onto one of the codes in
 * kLanguages. normalize_language cuts a tag at '@' or '.', splits it on '-' and '_', folds ASCII
 * case and matches the first subtag; for Chinese, the later subtags decide. choose_language lets
 * the system settings decide whenever they report anything. Otherwise it tries LANGUAGE's first
 * listed element, then LC_ALL, LC_MESSAGES and LANG, each only when text::counting_value accepts
 * it. detect_language runs this over the platform's readings and the process environment.
 */
#include "words/src/lib/language.h"

#include "text/environment.h"
#include "words/src/lib/language_platform.h"

namespace words {
namespace {

// Only A-Z fold, so bytes of non-ASCII characters pass through unchanged.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// An unrecognised tag gives "en" rather than none, since a variable that counts settles the choice
// either way.
std::string_view normalized_or_english(std::string_view tag) {
  return normalize_language(tag).value_or(kEnglish);
}

}  // namespace

std::optional<std::string_view> normalize_language(std::string_view tag) {
  // "de_DE.UTF-8" becomes "de_DE", and "sr@latin" becomes "sr".
  const std::size_t cut = tag.find_first_of("@.");
  if (cut != std::string_view::npos) tag = tag.substr(0, cut);

  std::vector<std::string> subtags;
  std::size_t start = 0;
  while (true) {
    // When no separator is left, dash is npos, dash - start wraps, and substr takes the rest. An
    // empty tag still yields one empty subtag, so front() below always has an element. For
    // example, "zh_HK" gives {"zh", "hk"}.
    const std::size_t dash = tag.find_first_of("-_", start);
    subtags.push_back(ascii_lower(tag.substr(start, dash - start)));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }

  // A code that is a plain language subtag is matched whole; the two Chinese
  // codes carry a script, which the primary subtag never does.
  const std::string& primary = subtags.front();
  for (std::string_view code : kLanguages) {
    // The script-bearing Chinese codes never match here, because a subtag holds no dash.
    if (primary == code) return code;
  }
  // Any later subtag counts: "zh_TW" and "zh-Hans-HK" give zh-Hant, while "zh-CN" or a bare "zh"
  // gives zh-Hans.
  if (primary == "zh") {
    for (std::size_t i = 1; i < subtags.size(); ++i) {
      const std::string& later = subtags[i];
      if (later == "tw" || later == "hk" || later == "mo" || later == "hant") return kTraditionalChinese;
    }
    return kSimplifiedChinese;
  }
  return std::nullopt;
}

namespace {

// The system's own settings: the first preferred UI language known, else the locale's.
std::string_view from_system_settings(const LanguageSources& sources) {
  // Names that do not normalise are skipped, and the locale name is read only when no name
  // matched.
  for (const std::string& name : sources.preferred_ui_languages) {
    if (auto found = normalize_language(name)) return *found;
  }
  if (sources.locale_name) {
    if (auto found = normalize_language(*sources.locale_name)) return *found;
  }
  return kEnglish;
}

// The first non-empty element of a colon-separated list such as LANGUAGE's.
std::optional<std::string_view> first_listed(std::string_view list) {
  while (true) {
    const std::size_t colon = list.find(':');
    const std::string_view element = list.substr(0, colon);
    if (!element.empty()) return element;
    if (colon == std::string_view::npos) return std::nullopt;
    list.remove_prefix(colon + 1);
  }
}

}  // namespace

std::string_view choose_language(const LanguageSources& sources) {
  // Any reported setting shuts out the environment, even when none of it is recognised and the
  // result is English.
  if (!sources.preferred_ui_languages.empty() || sources.locale_name) return from_system_settings(sources);

  // A missing callback reads as every variable unset.
  auto counting = [&](std::string_view name) -> std::optional<std::string> {
    if (!sources.variable) return std::nullopt;
    return text::counting_value(sources.variable(name));
  };

  // Only the first non-empty element is normalised, so "xx:fr" gives "en", not "fr". A LANGUAGE
  // value of only colons falls through to the LC variables.
  if (auto language = counting("LANGUAGE")) {
    if (auto element = first_listed(*language)) return normalized_or_english(*element);
  }
  // The first variable that counts decides, even when it is unrecognised; the later ones are not
  // read.
  for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (auto value = counting(name)) return normalized_or_english(*value);
  }
  return kEnglish;
}

std::string_view detect_language() {
  SystemLanguageSettings system = read_system_language_settings();
  return choose_language({
      .preferred_ui_languages = std::move(system.preferred_ui_languages),
      .locale_name = std::move(system.locale_name),
      .variable = text::environment_variable,
  });
}

}  // namespace words
