/*
 * Tests load_words, which picks an app's embedded table for a language code and parses it into a
 * map, and translate, which looks a key up in that map and fills in format arguments. Codes
 * outside kLanguages load English, while unknown apps keep the code but get no texts. A key
 * missing from the map is shown as itself, and placeholders and %% pairs are rewritten only when
 * arguments are passed.
 */
#include "words/src/lib/words.h"

#include <gtest/gtest.h>

namespace words {
namespace {

TEST(LoadWords, LoadsTheTableOfTheAppInTheLanguage) {
  const Words german = load_words("pell", "de");
  EXPECT_EQ(german.lang, "de");
  EXPECT_EQ(german.texts.size(), 299u);
  EXPECT_EQ(translate(german, "Shortcut"), "Kurzbefehl");

  const Words splat = load_words("splat", "fr");
  EXPECT_EQ(splat.lang, "fr");
  EXPECT_EQ(splat.texts.size(), 112u);
  EXPECT_EQ(translate(splat, "Quit Splat"), "Quitter Splat");
}

TEST(LoadWords, CodesOutsideTheTenLoadEnglish) {
  const Words english = load_words("pell", "en");
  ASSERT_EQ(english.texts.size(), 299u);
  // Only exact members of kLanguages count. A region, different case, trailing space or extra
  // characters all fall back to English, and lang reports "en" rather than the code asked for.
  for (const char* code : {"EN", "zh-hant", "xx", "", "de-DE", "zh-HANS", "pt ", "zh-Hantx"}) {
    const Words words = load_words("pell", code);
    EXPECT_EQ(words.lang, "en") << code;
    EXPECT_EQ(words.texts, english.texts) << code;
  }
  for (std::string_view code : kLanguages) EXPECT_EQ(load_words("pell", code).lang, code);
}

TEST(LoadWords, OtherAppsHaveNoTexts) {
  // Unknown apps, including case and space variants, keep the requested lang but load no texts.
  // translate then formats the key itself, so arguments still fill its placeholders.
  for (const char* app : {"Pell", "SPLAT", "", "pell ", "core"}) {
    const Words words = load_words(app, "ja");
    EXPECT_EQ(words.lang, "ja") << app;
    EXPECT_TRUE(words.texts.empty()) << app;
    EXPECT_EQ(translate(words, "Shortcut"), "Shortcut");
    EXPECT_EQ(translate(words, "Hold %@ to talk, or tap it to start and stop", {Text{"Fn"}}),
              "Hold Fn to talk, or tap it to start and stop");
  }
  // The code falls back to English even when the app is unknown.
  EXPECT_EQ(load_words("Pell", "xx").lang, "en");
}

TEST(ParseTexts, ObjectOfStringsWithSpaceAround) {
  EXPECT_EQ(parse_texts(" \t\r\n{\"a\": \"b\", \"c\": \"\\u00e9\"}\r\n "),
            (std::map<std::string, std::string>{{"a", "b"}, {"c", "\u00e9"}}));
  EXPECT_EQ(parse_texts("{}"), (std::map<std::string, std::string>{}));
  EXPECT_EQ(parse_texts("{\"a\": \"1\", \"a\": \"2\"}"), (std::map<std::string, std::string>{{"a", "2"}}));
}

TEST(ParseTexts, AnythingElseGivesNoTexts) {
  // Any deviation gives an empty map, never a partial one. That includes a non-object, a
  // non-string value, nested objects, trailing text or a second object, a trailing comma, a
  // missing colon, an unterminated object, bytes before the brace, invalid UTF-8 in a string, and
  // a comment.
  for (const char* text : {
           "",
           "[]",
           "\"a\"",
           "{\"a\": 1}",
           "{\"a\": \"b\", \"c\": null}",
           "{\"a\": {\"b\": \"c\"}}",
           "{\"a\": \"b\"} x",
           "{\"a\": \"b\"}{}",
           "{\"a\": \"b\",}",
           "{\"a\" \"b\"}",
           "{\"a\": \"b\"",
           "\xEF\xBB\xBF{\"a\": \"b\"}",
           "{\"a\": \"\xFF\"}",
           "{\"a\": \"b\"} // note",
       }) {
    EXPECT_TRUE(parse_texts(text).empty()) << text;
  }
}

TEST(Translate, LooksUpTheExactKey) {
  const Words german = load_words("pell", "de");
  EXPECT_EQ(translate(german, "Hold %@ to talk, or tap it to start and stop", {Text{"Right Alt"}}),
            "Halte Right Alt zum Sprechen, oder tipp einmal zum Starten und Stoppen");
  EXPECT_EQ(translate(german, "Waking the voice model…"), "Sprachmodell wird geweckt …");
  // Keys match byte for byte. ASCII dots do not match the key's ellipsis, and case or surrounding
  // spaces also miss.
  for (const char* missing :
       {"Waking the voice model...", "shortcut", " Shortcut", "Shortcut ", "SHORTCUT"}) {
    EXPECT_EQ(translate(german, missing), missing);
  }
  // Without arguments a text keeps its placeholders as they are.
  EXPECT_EQ(translate(german, "Hold %@ to talk, or tap it to start and stop"),
            "Halte %@ zum Sprechen, oder tipp einmal zum Starten und Stoppen");
  // A key absent from the table is still formatted with the arguments.
  EXPECT_EQ(translate(german, "Hold %@ to talk", {Text{"Fn"}}), "Hold Fn to talk");
}

TEST(Translate, NotInAnyTableShowsInEnglishEverywhere) {
  for (std::string_view lang : kLanguages) {
    const Words words = load_words("pell", lang);
    EXPECT_EQ(translate(words, "Keep history"), "Keep history") << lang;
    EXPECT_EQ(translate(words, "You're all set!"), "You're all set!") << lang;
  }
}

// %% stays as it is when no arguments are passed and becomes % only when formatting. For example,
// with Int 20 the key gives "below 20%". The German table's own spacing yields "20 %".
TEST(Translate, PercentPairsFoldOnlyWhenFormatting) {
  const Words english = load_words("splat", "en");
  const std::string key = "Stop when the battery drops below %d%%";
  EXPECT_EQ(translate(english, key), key);
  EXPECT_EQ(translate(english, key, {Int{20}}), "Stop when the battery drops below 20%");
  EXPECT_EQ(translate(load_words("splat", "de"), key, {Int{20}}),
            "Beenden, wenn die Batterie unter 20 % fällt");
  EXPECT_EQ(translate(english, "100%% sure"), "100%% sure");
  EXPECT_EQ(translate(english, "100%% %@", {Text{"sure"}}), "100% sure");
}

// Positional placeholders take arguments by their number, not their place in the text. The
// Japanese text puts %2$@ first, so "1 h" comes before "20 min".
TEST(Translate, PositionalArgumentsFollowTheTranslation) {
  const std::vector<FormatArg> args = {Text{"20 min"}, Text{"1 h"}};
  EXPECT_EQ(translate(load_words("splat", "en"), "%1$@ left of %2$@", args), "20 min left of 1 h");
  EXPECT_EQ(translate(load_words("splat", "ja"), "%1$@ left of %2$@", args), "1 hのうち残り20 min");
  EXPECT_EQ(translate(load_words("splat", "ko"), "%1$d h %2$d min left", {Int{2}, Int{5}}), "2시간 5분 남음");
}

}  // namespace
}  // namespace words
