/*
 * Checks counting_value against unset, empty, ill-formed and padded values.
 */
#include "text/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

TEST(Environment, AValueCountsWhenSetValidUtf8AndNotEmpty) {
  // Each pair is a value, then what counts of it: empty and ill-formed bytes count as unset, while
  // white space is kept as it stands.
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"de_DE\xFF", std::nullopt},
      {"\xED\xA0\x80", std::nullopt},  // a surrogate's bytes
      {" ", " "},                      // used unchanged, not trimmed
      {" C:\\Users\\\xC3\xA5sa ", " C:\\Users\\\xC3\xA5sa "},
  };
  for (const auto& [value, counted] : cases)
    EXPECT_EQ(text::counting_value(value), counted) << value.value_or("unset");
}
