/*
 * Tests the settings codec in both directions. settings_to_json writes a record in the fixed,
 * indented layout of kDefaultText. settings_from_json reads either an object, where absent keys
 * keep their defaults and unknown keys are skipped, or an array that fills the fields by position.
 * Any type error, duplicate declared key, malformed token or trailing text rejects the whole
 * document, with no partial result. read_ok and full_record provide the shared parsing and a
 * record in which every field differs from its default.
 */
#include "window/services/settings_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace services {
namespace {

// The defaults as the file holds them, final line feed excluded.
constexpr std::string_view kDefaultText = R"({
  "shortcut": {
    "kind": "modifier",
    "key_code": 61,
    "modifiers": 0
  },
  "shortcut_mode": "both",
  "confirm_cancel": true,
  "submits": false,
  "keeps_history": true,
  "polish": false,
  "paragraphs": true,
  "paragraphs_always": [],
  "paragraphs_never": [],
  "muted": false,
  "mic": null,
  "words": [],
  "heard": [],
  "pill": "bottom",
  "updates": true,
  "welcomed": false
})";

// On a parse failure this records a non-fatal failure showing the text and the error, then returns
// a value-initialised Settings so the caller's comparison still runs.
Settings read_ok(std::string_view text) {
  auto settings = settings_from_json(text);
  EXPECT_TRUE(settings.has_value()) << text << ": " << settings.error();
  return settings.value_or(Settings{});
}

// Every field is moved off its default, and the strings are chosen to exercise the writer's
// escaping. The quote and backslash in kind, control bytes, empty strings and multibyte text cover
// escaping, while 65535 and UINT64_MAX sit at the top of the two numeric ranges.
Settings full_record() {
  Settings s;
  s.shortcut = {"fn\"\\", 65535, UINT64_MAX};
  s.shortcut_mode.reset();
  s.confirm_cancel = false;
  s.submits = true;
  s.keeps_history = false;
  s.polish = true;
  s.paragraphs = false;
  s.paragraphs_always = {"Mail", "\x01\b\f\n\r\t/\x7f"};
  s.paragraphs_never = {""};
  s.muted = true;
  s.mic = "{0.0.1.00000000}.{d\xc3\xa9j\xc3\xa0}";
  s.words = {"Pell", "\xf0\x9f\x98\x80"};
  s.heard = {{"pel", "Pell"}, {"", "x"}};
  s.pill = "top-right";
  s.updates = false;
  s.welcomed = true;
  return s;
}

// The writer emits no final line feed, so one is appended to match the file. The 22 line feeds are
// the 21 inside the text plus that one. Empty arrays stay inline as [].
TEST(SettingsJson, DefaultsAreWrittenInTheFileLayout) {
  const std::string text = settings_to_json(default_settings()) + "\n";
  EXPECT_EQ(text, std::string(kDefaultText) + "\n");
  EXPECT_EQ(text.size(), 402u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
}

TEST(SettingsJson, WritesEveryFieldWithItsEscapes) {
  const std::string text = settings_to_json(full_record());
  // Modifiers are written as the full unsigned integer, and the reset shortcut_mode is written as
  // null rather than omitted.
  EXPECT_NE(text.find("\n  \"shortcut\": {\n    \"kind\": \"fn\\\"\\\\\",\n    \"key_code\": 65535,\n"
                      "    \"modifiers\": 18446744073709551615\n  },\n  \"shortcut_mode\": null,\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("  \"paragraphs_always\": [\n    \"Mail\",\n    \"\\u0001\\b\\f\\n\\r\\t/\x7f\"\n  ],\n"),
      std::string::npos)
      << text;
  // Each heard entry is written as an object with "heard" before "word", indented one level deeper
  // than the array.
  EXPECT_NE(text.find("  \"heard\": [\n    {\n      \"heard\": \"pel\",\n      \"word\": \"Pell\"\n    },\n"
                      "    {\n      \"heard\": \"\",\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"\xf0\x9f\x98\x80\""), std::string::npos);
  // The text ends at the closing brace.
  EXPECT_EQ(text.back(), '}');
}

// Writing then reading must reproduce the record exactly, including every escape and the null
// shortcut_mode.
TEST(SettingsJson, WrittenTextReadsBackAsTheSameRecord) {
  for (const Settings& s : {default_settings(), full_record()}) {
    EXPECT_EQ(read_ok(settings_to_json(s)), s);
  }
}

TEST(SettingsJson, ObjectFormTakesDefaultsForAbsentKeysAndSkipsForeignOnes) {
  EXPECT_EQ(read_ok("{}"), default_settings());
  // An empty array is the array form with no positions filled, so every field keeps its default.
  // Surrounding whitespace is allowed.
  EXPECT_EQ(read_ok("[]"), default_settings());
  EXPECT_EQ(read_ok(" \t\r\n{}\r\n\t "), default_settings());

  // An explicit null clears shortcut_mode, while leaving the key out keeps its default "both".
  EXPECT_EQ(read_ok(R"({"shortcut_mode":null})").shortcut_mode, std::nullopt);
  EXPECT_EQ(read_ok(R"({"muted":true})").shortcut_mode, "both");
  EXPECT_EQ(read_ok(R"({"mic":null})").mic, std::nullopt);
  EXPECT_EQ(read_ok(R"({"mic":"dev-1"})").mic, "dev-1");

  Settings expected = default_settings();
  expected.submits = true;
  // Key matching is case-sensitive, so "Muted" is skipped. A skipped value may nest deeply, repeat
  // its key or hold a lone surrogate escape. A declared key may not do either of the last two.
  EXPECT_EQ(read_ok(R"({"Muted":true,"x":{"a":[1,[2,{"b":null}],"\ud800"]},"x":0,"submits":true})"),
            expected);
  EXPECT_EQ(read_ok(R"({"sub\u006dits":true})"), expected);  // keys compared after unescaping

  // Nested object keys may come in any order, and unknown ones inside are skipped too.
  EXPECT_EQ(read_ok(R"({"shortcut":{"modifiers":3,"extra":[],"key_code":65535,"kind":"fn"}})").shortcut,
            (ShortcutConfig{"fn", 65535, 3}));
  // The shortcut also takes the array form [kind, key_code, modifiers], and the maximum 64-bit
  // value parses exactly.
  EXPECT_EQ(read_ok(R"({"shortcut":["modifier",0,18446744073709551615]})").shortcut,
            (ShortcutConfig{"modifier", 0, UINT64_MAX}));
  // An entry may be an object in any key order, with extras skipped, or a two-element array
  // [heard, word]. Both forms may appear in one list.
  EXPECT_EQ(read_ok(R"({"heard":[{"word":"b","heard":"a","n":1},["c","d"]]})").heard,
            (std::vector<HeardEntry>{{"a", "b"}, {"c", "d"}}));
}

// A short array fills the leading fields and leaves the rest at their defaults.
TEST(SettingsJson, ArrayFormFillsFieldsInOrder) {
  Settings expected = default_settings();
  expected.shortcut = {"fn", 1, 2};
  expected.shortcut_mode.reset();
  expected.confirm_cancel = false;
  EXPECT_EQ(read_ok(R"([{"kind":"fn","key_code":1,"modifiers":2},null,false])"), expected);

  const std::string sixteen =
      R"([["modifier",61,0],"hold",true,false,true,false,true,["a"],[],false,"m",["w"],[["h","w"]],"top",true,true])";
  Settings all = read_ok(sixteen);
  EXPECT_EQ(all.shortcut_mode, "hold");
  EXPECT_EQ(all.paragraphs_always, std::vector<std::string>{"a"});
  EXPECT_EQ(all.mic, "m");
  EXPECT_EQ(all.heard, (std::vector<HeardEntry>{{"h", "w"}}));
  EXPECT_EQ(all.pill, "top");
  EXPECT_TRUE(all.welcomed);

  // Swapping the final ']' for ",true]" makes a 17th element, one more than there are fields,
  // which fails.
  EXPECT_FALSE(settings_from_json(sixteen.substr(0, sixteen.size() - 1) + ",true]"));
}

TEST(SettingsJson, AnyBreachFailsTheWholeReading) {
  const std::vector<std::string_view> invalid = {
      "",
      "  ",
      "null",
      "true",
      "\"settings\"",
      "1",
      "\xef\xbb\xbf{}",  // byte-order mark
      "{} x",
      "{},",
      "[] []",
      R"({"muted":true,})",
      R"([true,])",
      R"({"muted":null})",
      R"({"muted":true,"muted":true})",
      R"({"mic":null,"mic":null})",
      R"({"muted":1})",
      R"({"pill":null})",
      R"({"pill":5})",
      R"({"words":null})",
      R"({"words":["a",1]})",
      R"({"words":"a"})",
      R"({"heard":[{"heard":"a"}]})",
      R"({"heard":[["a"]]})",
      R"({"heard":[["a","b","c"]]})",
      R"({"heard":[{"heard":"a","word":"b","word":"b"}]})",
      R"({"heard":[null]})",
      R"({"shortcut":null})",
      R"({"shortcut":{"kind":"modifier","key_code":61}})",
      R"({"shortcut":{"kind":"modifier","key_code":61,"modifiers":0,"kind":"fn"}})",
      R"({"shortcut":["modifier",61]})",
      R"({"shortcut":["modifier",61,0,0]})",
      R"({"shortcut":{"kind":"modifier","key_code":65536,"modifiers":0}})",
      R"({"shortcut":{"kind":"modifier","key_code":-1,"modifiers":0}})",
      R"({"shortcut":{"kind":"modifier","key_code":61.0,"modifiers":0}})",
      R"({"shortcut":{"kind":"modifier","key_code":6.1e1,"modifiers":0}})",
      R"({"shortcut":{"kind":"modifier","key_code":061,"modifiers":0}})",
      R"({"shortcut":{"kind":"modifier","key_code":61,"modifiers":18446744073709551616}})",
      R"({"shortcut":{"kind":1,"key_code":61,"modifiers":0}})",
      R"({"shortcut_mode":"\ud800"})",
      R"({"\udc00":1})",
      R"({"pill":"a\x"})",
      R"({"x":[1,]})",
      R"({"x":{"a":1,}})",
      R"({"x":tru})",
      "{\"pill\":\"a\nb\"}",  // raw control character in a string
      "// comment\n{}",
  };
  // Each text must be refused outright. PrintToString shows raw bytes and control characters
  // readably.
  for (auto text : invalid) {
    EXPECT_FALSE(settings_from_json(text)) << testing::PrintToString(std::string(text));
  }
}

// The same thousand-deep nesting is accepted under an unknown key. It fails as the value of words
// and as the whole document.
TEST(SettingsJson, DeepValuesInSkippedKeysPassButNotInDeclaredOnes) {
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_TRUE(settings_from_json(R"({"x":)" + deep + "}"));
  EXPECT_FALSE(settings_from_json(R"({"words":)" + deep + "}"));
  EXPECT_FALSE(settings_from_json(deep));
}

}  // namespace
}  // namespace services
