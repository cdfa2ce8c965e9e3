/*
 * Exercises json::Reader with gtest: string decoding and its errors, skip's grammar checks at
 * unbounded depth, the limit on opened containers, integer ranges, walking objects and arrays by
 * hand, and white space. Two helpers read or skip a whole text, so bytes left after the value also
 * fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.h"

namespace {

// Reads a whole text as one string value.
json::Result<std::string> read_string(std::string_view text) {
  // finish fails on any trailing text, so each case must be exactly one string.
  json::Reader reader(text);
  auto value = reader.string();
  if (!value) return value;
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  return value;
}

// Skips a whole text as one value.
bool skips(std::string_view text) {
  // Result<void> converts to bool by whether it holds a value, so && stops at the first error.
  json::Reader reader(text);
  return reader.skip() && reader.finish();
}

TEST(JsonReader, StringEscapes) {
  struct Case {
    std::string text;
    std::string value;
  };
  const std::vector<Case> cases = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"\"\xE6\x97\xA5\xE6\x9C\xAC\"", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {R"("")", ""},
      {R"("a\u0000b")", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    auto value = read_string(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error();
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(JsonReader, BadStringsAreErrors) {
  const std::vector<std::string> bad = {
      R"("\ud800")",        // lone high surrogate
      R"("\udc00")",        // lone low surrogate
      R"("\ud800\u0041")",  // high surrogate without its low half
      R"("\ud800x")",
      R"("\x")",           // unknown escape
      R"("\u12g4")",       // bad hex digit
      "\"tab\there\"",     // raw control character
      "\"\xC3\"",          // truncated UTF-8
      "\"\xC0\xAF\"",      // overlong UTF-8
      "\"\xED\xA0\x80\"",  // encoded surrogate
      R"("unterminated)",  "'single'",
  };
  for (const auto& text : bad) EXPECT_FALSE(read_string(text)) << text;
}

TEST(JsonReader, SkipAcceptsLoneSurrogatesButChecksGrammar) {
  EXPECT_TRUE(skips(R"({"\ud800": ["\udc00", {"k": "\ud83d"}]})"));
  EXPECT_TRUE(skips(R"([1, -0, 2.5e-3, 0.1, true, false, null, "s", {}, []])"));
  // "[1,]" fails because the comma is consumed and ']' then starts no value. "[01]" fails because
  // the number ends after '0' and '1' is neither ',' nor a close.
  const std::vector<std::string> bad = {
      "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[01]",      "[1.]",     "[.5]",
      "[1e]", "[+1]",       "[tru]",     "[nul]", "[\"\\q\"]", "[1 2]",    "{\"a\":1 \"b\":2}",
      "[",    "{",          "",          "[}",    "{]",        "\"\xFF\"",
  };
  for (const auto& text : bad) EXPECT_FALSE(skips(text)) << text;
}

TEST(JsonReader, SkipPassesOverAnyDepth) {
  // skip keeps its open brackets in a string, not on the call stack. With one ']' short, the text
  // ends while a container is open.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(skips(deep));
  EXPECT_FALSE(skips(std::string(200000, '[') + std::string(199999, ']')));
}

TEST(JsonReader, OpeningThe128thLevelIsAnError) {
  // Level n is refused when n-1 open levels plus one reach 128, so 127 open and the 128th fails.
  // Each inner level is an element of the one around it, hence has_element first.
  const auto open_levels = [](int levels) {
    const std::string text = std::string(levels, '[') + std::string(levels, ']');
    json::Reader reader(text);
    for (int i = 0; i < levels; ++i) {
      if (i > 0 && !reader.has_element()) return false;
      if (!reader.begin_array()) return false;
    }
    return true;
  };
  EXPECT_TRUE(open_levels(127));
  EXPECT_FALSE(open_levels(128));
}

TEST(JsonReader, LoneSurrogateInAReadKeyIsAnError) {
  for (const char* text : {R"({"\ud800": 1})", R"({"a": 1, "\udfff": 2})"}) {
    json::Reader reader(text);
    ASSERT_TRUE(reader.begin_object());
    // next_key refuses lone surrogates even though skip accepts them. So the loop must end on an
    // error, not the closing brace, even after the valid first member of the second text.
    json::Result<std::optional<std::string>> key;
    while ((key = reader.next_key()) && *key) ASSERT_TRUE(reader.skip());
    EXPECT_FALSE(key) << text;
  }
  json::Reader reader(R"({"\ud83d\ude00": 1})");
  ASSERT_TRUE(reader.begin_object());
  EXPECT_EQ(reader.next_key().value(), std::optional<std::string>("\xF0\x9F\x98\x80"));
}

TEST(JsonReader, SkipsAnyDepthInsideTheDeepestReadLevel) {
  // The 127th level is read as an object; its member's value nests 1000 levels more.
  const std::string value = std::string(1000, '[') + R"({"\ud800":"x"})" + std::string(1000, ']');
  const std::string text = std::string(126, '[') + R"({"v":)" + value + "}" + std::string(126, ']');
  json::Reader reader(text);
  for (int i = 0; i < 126; ++i) {
    ASSERT_TRUE(reader.begin_array()) << i;
    ASSERT_EQ(reader.has_element(), true);
  }
  ASSERT_TRUE(reader.begin_object());
  ASSERT_EQ(reader.next_key().value(), std::optional<std::string>("v"));
  // skip leaves the counted depth alone, so the 1000 levels below pass, and so does their
  // lone-surrogate key.
  ASSERT_TRUE(reader.skip());
  // At '}', next_key gives no key and pops the object; each has_element then pops one array.
  EXPECT_EQ(reader.next_key().value(), std::optional<std::string>());
  for (int i = 0; i < 126; ++i) ASSERT_EQ(reader.has_element(), false);
  EXPECT_TRUE(reader.finish());
}

TEST(JsonReader, UnsignedIntegers) {
  struct Case {
    std::string text;
    std::uint64_t max;
    bool ok;
    std::uint64_t value;
  };
  // "-0" fails because any '-' is refused here. One past UINT64_MAX makes from_chars report out of
  // range, and the quoted number fails at peek.
  const std::vector<Case> cases = {
      {"61", 65535, true, 61},
      {"0", 65535, true, 0},
      {"65535", 65535, true, 65535},
      {"65536", 65535, false, 0},
      {"-1", 65535, false, 0},
      {"-0", 65535, false, 0},
      {"61.0", 65535, false, 0},
      {"6.1e1", 65535, false, 0},
      {"1E2", 65535, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"\"61\"", 65535, false, 0},
  };
  for (const auto& c : cases) {
    json::Reader reader(c.text);
    auto value = reader.unsigned_integer(c.max);
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    if (value && c.ok) {
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

TEST(JsonReader, SignedIntegers) {
  struct Case {
    std::string text;
    bool ok;
    std::int64_t value;
  };
  const std::vector<Case> cases = {
      {"-3", true, -3},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"7.0", false, 0},
      {"7e0", false, 0},
      {"null", false, 0},
  };
  for (const auto& c : cases) {
    json::Reader reader(c.text);
    auto value = reader.signed_integer();
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    if (value && c.ok) {
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

TEST(JsonReader, WalksObjectsAndArraysKeepingRepeatedKeys) {
  // The reader itself keeps repeated keys. The second "a" holds a string and is skipped, and white
  // space at both ends is passed by begin_object and finish.
  json::Reader reader(" {\"a\": [true, null], \"b\": {\"x\": 1}, \"a\": \"again\"}\r\n\t ");
  ASSERT_TRUE(reader.begin_object());
  std::vector<std::string> keys;
  for (;;) {
    auto key = reader.next_key();
    ASSERT_TRUE(key) << key.error();
    if (!*key) break;
    keys.push_back(**key);
    if (**key == "a" && reader.peek() == json::Kind::Array) {
      ASSERT_TRUE(reader.begin_array());
      ASSERT_EQ(reader.has_element(), true);
      EXPECT_EQ(reader.boolean(), true);
      ASSERT_EQ(reader.has_element(), true);
      EXPECT_TRUE(reader.null());
      EXPECT_EQ(reader.has_element(), false);
    } else {
      ASSERT_TRUE(reader.skip());
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_TRUE(reader.finish());
}

TEST(JsonReader, EmptyContainersAndTrailingCommas) {
  {
    json::Reader reader("{}");
    ASSERT_TRUE(reader.begin_object());
    auto key = reader.next_key();
    ASSERT_TRUE(key);
    EXPECT_FALSE(*key);
  }
  {
    json::Reader reader("[]");
    ASSERT_TRUE(reader.begin_array());
    EXPECT_EQ(reader.has_element(), false);
  }
  {
    // has_element consumes the comma, then refuses the ']' as a trailing comma. EXPECT_FALSE
    // checks for an error, not for false.
    json::Reader reader("[1,]");
    ASSERT_TRUE(reader.begin_array());
    ASSERT_EQ(reader.has_element(), true);
    ASSERT_TRUE(reader.skip());
    EXPECT_FALSE(reader.has_element());
  }
  {
    // next_key tests for '}' before the comma, so after "1," the '}' is met where a key must
    // start.
    json::Reader reader("{\"a\":1,}");
    ASSERT_TRUE(reader.begin_object());
    ASSERT_TRUE(reader.next_key());
    ASSERT_TRUE(reader.skip());
    EXPECT_FALSE(reader.next_key());
  }
}

TEST(JsonReader, OnlyFourWhiteSpaceCharactersAndNothingAfterTheValue) {
  EXPECT_TRUE(skips(" \t\r\n{} \t\r\n"));
  EXPECT_FALSE(skips("\f{}"));
  EXPECT_FALSE(skips("{}\v"));
  EXPECT_FALSE(skips("\xC2\xA0{}"));      // no-break space
  EXPECT_FALSE(skips("\xEF\xBB\xBF{}"));  // byte-order mark
  EXPECT_FALSE(skips("{} x"));
  EXPECT_FALSE(skips("{}{}"));
  // The byte-order mark's first byte starts no value, so peek reports Invalid.
  json::Reader reader("\xEF\xBB\xBF{}");
  EXPECT_EQ(reader.peek(), json::Kind::Invalid);
}

}  // namespace
