/*
 * Tests json::read_record through a helper that reads a three-key record of small integers and
 * keeps which member callbacks ran, in what order, and what they stored. Object input is matched
 * by key in any order, and unknown members are skipped. Array input is taken by position. A
 * failure from the key check, from a callback or from the grammar ends the read.
 */
#include "json/record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A key's place here is the index passed to the callback and the bit of the outcome's present
// mask, so "a" is index 0 and "c" is index 2.
constexpr std::array<std::string_view, 3> kKeys = {"a", "b", "c"};

// Reads `text` as a record of three integer members, then what follows it.
struct Read {
  explicit Read(std::string_view text) : reader(text) {
    outcome =
        json::read_record(reader, kKeys, [this](json::Reader& r, std::size_t index) -> json::Result<void> {
          // The index is recorded before the value is read, so a callback whose read fails still
          // shows up in order.
          order.push_back(index);
          // Values above 9 fail here, and the failure cases rely on this to make a callback report
          // its own error.
          auto value = r.unsigned_integer(9);
          if (!value) return std::unexpected(std::move(value.error()));
          values[index] = static_cast<int>(*value);
          return {};
        });
  }
  json::Reader reader;
  json::Result<json::RecordRead> outcome;
  // A value of -1 marks a member whose callback never ran.
  std::array<int, 3> values{-1, -1, -1};
  std::vector<std::size_t> order;
};

TEST(JsonRecord, ObjectFormTakesKnownKeysInAnyOrderAndSkipsTheRest) {
  // The nested "a" inside the unknown member "x" must not count as the record's own "a".
  Read read(R"({"c": 3, "x": [[{"a": 1}]], "a": 1})");
  ASSERT_TRUE(read.outcome.has_value()) << read.outcome.error();
  EXPECT_FALSE(read.outcome->array_form);
  EXPECT_FALSE(read.outcome->more_values);
  EXPECT_TRUE(read.outcome->has(0));
  EXPECT_FALSE(read.outcome->has(1));
  EXPECT_TRUE(read.outcome->has(2));
  EXPECT_EQ(read.values, (std::array<int, 3>{1, -1, 3}));
  // Callbacks run in the order of the text, not in key order, and present ends up as 0b101.
  EXPECT_EQ(read.order, (std::vector<std::size_t>{2, 0}));
  EXPECT_TRUE(read.reader.finish().has_value());

  Read empty("{}");
  ASSERT_TRUE(empty.outcome.has_value());
  EXPECT_EQ(empty.outcome->present, 0u);
}

TEST(JsonRecord, ArrayFormTakesValuesInKeyOrder) {
  const struct {
    const char* text;
    std::uint64_t present;
    bool more_values;
  } cases[] = {
      {"[]", 0b000, false},
      {"[1]", 0b001, false},
      {"[1, 2, 3]", 0b111, false},
      {"[1, 2, 3, 4]", 0b111, true},
  };
  for (const auto& c : cases) {
    Read read(c.text);
    ASSERT_TRUE(read.outcome.has_value()) << c.text << ": " << read.outcome.error();
    EXPECT_TRUE(read.outcome->array_form) << c.text;
    EXPECT_EQ(read.outcome->present, c.present) << c.text;
    EXPECT_EQ(read.outcome->more_values, c.more_values) << c.text;
  }
  // The value beyond the last key is left for the caller.
  Read longer("[1, 2, 3, 4]");
  // Only three callbacks run for four values. The fourth value, 4, is still the reader's next
  // element, and after it the array has none left.
  EXPECT_EQ(longer.order, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(longer.reader.unsigned_integer().value_or(0), 4u);
  EXPECT_FALSE(longer.reader.has_element().value_or(true));
}

TEST(JsonRecord, FailuresStopTheReading) {
  const struct {
    const char* text;
    const char* error;  // the start of the error text
    std::vector<std::size_t> order;
  } cases[] = {
      {R"({"b": 1, "b": 2})", "repeated key b", {1}},  // the second value is not read
      {R"({"a": 10, "b": 2})", "", {0}},               // the member's own error
      {"[1, 10, 3]", "", {0, 1}},
      {R"({"a": 1)", "", {0}},  // the grammar's error
      {"7", "", {}},            // neither object nor array
  };
  for (const auto& c : cases) {
    Read read(c.text);
    ASSERT_FALSE(read.outcome.has_value()) << c.text;
    // An empty expected prefix accepts any error text, so only the row with a message pins the
    // text down.
    EXPECT_TRUE(read.outcome.error().starts_with(c.error)) << c.text << ": " << read.outcome.error();
    EXPECT_EQ(read.order, c.order) << c.text;
  }
  Read repeated(R"({"b": 1, "b": 2})");
  EXPECT_EQ(repeated.outcome.error(), "repeated key b");
}

}  // namespace
