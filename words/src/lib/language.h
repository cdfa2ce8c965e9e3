// The user-interface language: one of ten codes, "en" as the fallback.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace words {

// The supported language codes, as the string tables are named. Every code
// handed out points into these literals, so it lives for the whole run.
inline constexpr std::string_view kEnglish = "en";  // the fallback
inline constexpr std::string_view kSimplifiedChinese = "zh-Hans";
inline constexpr std::string_view kTraditionalChinese = "zh-Hant";
inline constexpr std::array<std::string_view, 10> kLanguages = {
    "de", kEnglish, "es", "fr", "it", "ja", "ko", "pt", kSimplifiedChinese, kTraditionalChinese};

// Maps a language tag or locale name (en-US, de_DE.UTF-8, zh_HK.Big5, ...) onto
// a supported code, or none. Nothing is trimmed; only ASCII letters fold case.
std::optional<std::string_view> normalize_language(std::string_view tag);

// What the choice is made from. `variable` gives a variable's raw value, or
// nothing when it is not set; a value is taken only when it counts
// (text::counting_value).
struct LanguageSources {
  std::vector<std::string> preferred_ui_languages;
  std::optional<std::string> locale_name;
  std::function<std::optional<std::string>(std::string_view name)> variable;
};

// The system's settings decide when they report anything at all (even when none
// of it is recognised); only when they report nothing do LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG.
std::string_view choose_language(const LanguageSources& sources);

// choose_language over this machine's settings and environment.
std::string_view detect_language();

}  // namespace words
