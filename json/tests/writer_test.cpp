/*
 * Tests json::append_string and json::Writer. The tests check the escaping of each byte, and
 * compare the writer's escaping against a one-byte-at-a-time rule by brute force. They also check
 * the compact and pretty layouts, and read text written by the writer back through json::Reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.h"

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

TEST(JsonWriter, EscapesOnlyWhatTheGrammarRequires) {
  EXPECT_EQ(escaped("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(escaped("\b\t\n\f\r"), R"("\b\t\n\f\r")");
  EXPECT_EQ(escaped(std::string("\0\x01\x1f\x0b", 4)), R"("\u0000\u0001\u001f\u000b")");
  // The solidus, DEL and non-ASCII text stay as they are.
  EXPECT_EQ(escaped("/\x7f\xC3\xA9\xF0\x9F\x98\x80"), "\"/\x7f\xC3\xA9\xF0\x9F\x98\x80\"");
}

// The escaping rules one byte at a time, as the writer's fast scan must agree with.
std::string escaped_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '"' || c == '\\') return std::string{'\\', c};
  if (byte >= 0x20) return std::string(1, c);
  switch (c) {
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      return std::string("\\u00") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
  }
}

std::string escaped_bytewise(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) out += escaped_byte(c);
  return out + '"';
}

TEST(JsonWriter, EscapesEveryByteWhereverItStands) {
  // Each of the 256 bytes at every place of texts around the eight-byte steps
  // of the writer's scan.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t length = 1; length <= 19; ++length) {
      for (std::size_t place = 0; place < length; ++place) {
        // With lengths up to 19, the byte lands in the first or second eight-byte word or in a
        // tail of up to seven bytes that is checked one by one. The 'x' filler needs no escaping,
        // so only the placed byte decides the result.
        std::string text(length, 'x');
        text[place] = static_cast<char>(byte);
        ASSERT_EQ(escaped(text), escaped_bytewise(text)) << byte << " at " << place << " of " << length;
      }
    }
  }
}

TEST(JsonWriter, Compact) {
  json::Writer w;
  w.begin_object().key("a").number(1).key("b").begin_array().boolean(true).null().string("x").end_array();
  w.key("c").begin_object().end_object().key("d").begin_array().end_array();
  // The int64 minimum is written as an expression because the literal 9223372036854775808 does not
  // fit a signed 64-bit integer.
  w.key("e").string_or_null(std::nullopt).key("n").number(std::int64_t{-9223372036854775807 - 1});
  w.key("u").number(std::uint64_t{18446744073709551615u}).end_object();
  EXPECT_EQ(
      w.text(),
      R"({"a":1,"b":[true,null,"x"],"c":{},"d":[],"e":null,"n":-9223372036854775808,"u":18446744073709551615})");
}

TEST(JsonWriter, PrettyIndentsTwoSpacesPerLevel) {
  json::Writer w(json::Writer::Layout::Pretty);
  w.begin_object().key("s").begin_object().key("k").string("v").end_object();
  // An empty container closes on the same line, even in the pretty layout.
  w.key("e").begin_array().end_array();
  w.key("l").begin_array().begin_object().key("a").string("b").end_object().end_array();
  w.key("t").boolean(false).end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"s\": {\n"
            "    \"k\": \"v\"\n"
            "  },\n"
            "  \"e\": [],\n"
            "  \"l\": [\n"
            "    {\n"
            "      \"a\": \"b\"\n"
            "    }\n"
            "  ],\n"
            "  \"t\": false\n"
            "}");
}

TEST(JsonWriter, WrittenTextReadsBack) {
  // The length 14 keeps the NUL and the text after it, which a C-string constructor would cut off.
  const std::string tricky = std::string("q\"\\/\x01\x7f\xE2\x80\xA8 \0end", 14);
  json::Writer w;
  w.begin_array().string(tricky).end_array();
  json::Reader reader(w.text());
  ASSERT_TRUE(reader.begin_array());
  ASSERT_EQ(reader.has_element(), true);
  EXPECT_EQ(reader.string(), tricky);
  EXPECT_EQ(reader.has_element(), false);
  EXPECT_TRUE(reader.finish());
}

}  // namespace
