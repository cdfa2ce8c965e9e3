/*
 * Tests that language tags reduce to one of the supported codes, and that choose_language takes
 * the system-reported UI language list and locale before any environment variable. It also covers
 * detect_language reading the real process environment, and how UTF-16 buffers reported by the
 * system are cut to their reported size before conversion. The choose helper turns a plain map
 * into the variable lookup, so each case states its whole environment.
 */
#include "words/src/lib/language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>

#include "words/src/lib/language_buffers.h"

namespace words {
namespace {

// Case is ignored, and codeset and modifier suffixes are dropped. For Chinese, a TW, HK or MO
// region or a Hant script anywhere among the dash or underscore subtags gives zh-Hant, even after
// Hans (zh-Hans-HK) or an empty subtag (zh--tw). A tw after '.' or '@' does not count, so
// zh.UTF-8@tw stays zh-Hans, like bare zh.
TEST(NormalizeLanguage, RecognisedTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-US", "en"},
      {"de_DE.UTF-8", "de"},
      {"de_DE@euro", "de"},
      {"FR-ca", "fr"},
      {"pt_BR", "pt"},
      {"pt-PT", "pt"},
      {"es", "es"},
      {"it_IT", "it"},
      {"ja-JP", "ja"},
      {"ko_KR.UTF-8", "ko"},
      {"zh-TW", "zh-Hant"},
      {"zh_HK.Big5", "zh-Hant"},
      {"zh-MO", "zh-Hant"},
      {"zh-Hant", "zh-Hant"},
      {"ZH-hant-tw", "zh-Hant"},
      {"zh-Hans-HK", "zh-Hant"},
      {"zh--tw", "zh-Hant"},
      {"zh", "zh-Hans"},
      {"zh-CN", "zh-Hans"},
      {"zh-SG", "zh-Hans"},
      {"zh-Hans", "zh-Hans"},
      {"zh.UTF-8@tw", "zh-Hans"},
      {"en-", "en"},
  };
  // The tag is streamed into the failure message so the failing case is named.
  for (const auto& [tag, code] : cases) EXPECT_EQ(normalize_language(tag), code) << tag;
}

// These give nullopt rather than English: C and POSIX, unsupported languages, three-letter codes,
// a single letter, a leading separator or space, and a code followed directly by non-ASCII bytes
// with no separator.
TEST(NormalizeLanguage, UnrecognisedTagsGiveNone) {
  for (const char* tag : {"C", "POSIX", "nb-NO", "eng", "e", ".UTF-8", "", " en_US", "-en", "de\xC3\xA9"}) {
    EXPECT_EQ(normalize_language(tag), std::nullopt) << tag;
  }
}

// The returned view does not point into the caller's tag. Overwriting tag with "xx" still leaves
// code reading "de".
TEST(NormalizeLanguage, CodesLiveForTheRun) {
  std::string tag = "de_DE";
  const std::string_view code = *normalize_language(tag);
  tag.assign("xx");
  EXPECT_EQ(code, "de");
}

using Variables = std::map<std::string, std::string>;

// The lambda copies the map, so the callable stays valid after the caller's temporary map is gone.
// A name absent from the map reports nullopt (unset), which differs from a variable set to an
// empty string.
std::string_view choose(std::vector<std::string> preferred, std::optional<std::string> locale,
                        const Variables& variables) {
  return choose_language({
      .preferred_ui_languages = std::move(preferred),
      .locale_name = std::move(locale),
      .variable = [variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
      },
  });
}

// The German environment is present in every case but never decides. The first preferred UI
// language that normalises wins, and nb-NO is skipped. Failing that, the locale name decides. If
// the system reports anything at all but nothing normalises (sv-SE, a lone nb-NO), the answer is
// English without reading the environment.
TEST(ChooseLanguage, SystemSettingsDecideWhenTheyReportAnything) {
  const Variables german = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}};
  EXPECT_EQ(choose({"nb-NO", "en-GB"}, std::nullopt, german), "en");
  EXPECT_EQ(choose({"nb-NO", "ja-JP"}, "fr-FR", german), "ja");
  EXPECT_EQ(choose({"nb-NO"}, "fr-FR", german), "fr");
  EXPECT_EQ(choose({"nb-NO"}, std::nullopt, german), "en");  // the environment is not read
  EXPECT_EQ(choose({}, "ja-JP", german), "ja");
  EXPECT_EQ(choose({}, "sv-SE", german), "en");
  EXPECT_EQ(choose({"\xEF\xBF\xBD", "pt-BR"}, std::nullopt, {}), "pt");
}

// With no list and no locale, the order is LANGUAGE, LC_ALL, LC_MESSAGES, then LANG. Empty
// elements of LANGUAGE are skipped, and an empty or all-colon LANGUAGE counts as unset, as does an
// empty or non-UTF-8 variable. Only the first usable element or variable is tried. If it does not
// normalise (sv, C), the result is English.
TEST(ChooseLanguage, EnvironmentDecidesWhenTheSystemReportsNothing) {
  const std::pair<Variables, const char*> cases[] = {
      {{{"LANGUAGE", "fr:de"}}, "fr"},
      {{{"LANGUAGE", "sv:de"}, {"LANG", "de_DE"}}, "en"},  // later elements and variables are not tried
      {{{"LANGUAGE", ":de"}}, "de"},
      {{{"LANGUAGE", ":::"}, {"LC_ALL", "it_IT"}}, "it"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "it_IT"}}, "it"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, "ko"},
      {{{"LC_ALL", "de_DE\xFF"}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, "ko"},  // not UTF-8: does not count
      {{{"LC_ALL", "C"}, {"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "ja_JP"}}, "en"},
      {{{"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "ja_JP"}}, "zh-Hant"},
      {{{"LANG", "pt_BR.UTF-8"}}, "pt"},
      {{{"LANG", ""}, {"LC_ALL", ""}, {"LANGUAGE", ":"}}, "en"},
      {{}, "en"},
  };
  for (const auto& [variables, code] : cases) {
    std::string shown;
    // The map iterates by name, not by priority, so this lists the whole environment of the case
    // for the failure message.
    for (const auto& [name, value] : variables) shown.append(name).append("=").append(value).append(" ");
    EXPECT_EQ(choose({}, std::nullopt, variables), code) << shown;
  }
}

TEST(DetectLanguage, ReadsTheEnvironmentOnLinux) {
  // This changes the real process environment and does not restore it. All four variables are
  // cleared first so outside settings cannot leak in. Each later step relies on the earlier ones
  // still being set, with each newly set variable outranking them.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
  EXPECT_EQ(detect_language(), "en");
  setenv("LANG", "es_ES.UTF-8", 1);
  EXPECT_EQ(detect_language(), "es");
  setenv("LC_MESSAGES", "ko_KR", 1);
  EXPECT_EQ(detect_language(), "ko");
  // A value that is not valid UTF-8 counts as unset.
  setenv("LC_ALL", "de_DE\xFF", 1);
  EXPECT_EQ(detect_language(), "ko");
  setenv("LANGUAGE", "zh_HK:fr", 1);
  // LANGUAGE now outranks everything. Its first element zh_HK gives zh-Hant, and fr is never
  // tried.
  EXPECT_EQ(detect_language(), "zh-Hant");
}

// Only min(count, buffer size) units are read, and empty strings between NULs are dropped. A count
// of 9 leaves "fr-FR\0\0en", so the second name is cut to "en". A count of 100 is clamped to the
// 17 units present.
TEST(Utf16, LanguageListSplitsAtNulsAndUsesTheSmallerSize) {
  const std::u16string buffer(u"fr-FR\0\0en-US\0de\0\0", 17);
  EXPECT_EQ(split_language_list(buffer, 17), (std::vector<std::string>{"fr-FR", "en-US", "de"}));
  EXPECT_EQ(split_language_list(buffer, 9), (std::vector<std::string>{"fr-FR", "en"}));
  EXPECT_EQ(split_language_list(buffer, 100), (std::vector<std::string>{"fr-FR", "en-US", "de"}));
  EXPECT_TRUE(split_language_list(std::u16string(4, u'\0'), 4).empty());
  const char16_t odd[] = {u'n', u'b', 0xDBFF, 0, u'k', u'o', 0, 0};
  // The unpaired surrogate becomes the replacement bytes in that one name, and the rest of the
  // list still converts.
  EXPECT_EQ(split_language_list({odd, 8}, 8), (std::vector<std::string>{"nb\xEF\xBF\xBD", "ko"}));
  // Tried in that form, a name with a replaced surrogate is passed over.
  EXPECT_EQ(choose(split_language_list({odd, 8}, 8), std::nullopt, {}), "ko");
}

// The count includes the terminating NUL, so 6 yields the five characters and 3 yields "ja". A
// count of 1 (only the NUL) or 0 gives nullopt rather than an empty name.
TEST(Utf16, LocaleNameCountsTheTerminatingNul) {
  std::u16string buffer(85, u'\0');
  buffer.replace(0, 5, u"ja-JP");
  EXPECT_EQ(locale_name_from(buffer, 6), "ja-JP");
  EXPECT_EQ(locale_name_from(buffer, 3), "ja");
  EXPECT_EQ(locale_name_from(buffer, 1), std::nullopt);
  EXPECT_EQ(locale_name_from(buffer, 0), std::nullopt);
}

}  // namespace
}  // namespace words
