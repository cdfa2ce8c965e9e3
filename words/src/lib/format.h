// Fills the placeholders of a localised text: "%@" for a text, "%d" for a
// number, positional forms such as "%2$@", and "%%" for a percent sign.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace words {

struct Text {
  std::string value;
};

struct Int {
  std::int64_t value = 0;
};

// One argument of format_message; argument 1 is the first of the list.
using FormatArg = std::variant<Text, Int>;

// Reads printf-like directives loosely: flags, width, precision and length are
// passed over without meaning, and every argument is inserted in one plain form
// (a Text as it is, an Int in decimal), whatever the conversion character.
// Directives it does not recognise, and those whose argument is missing, are
// copied as written. It never fails.
std::string format_message(std::string_view text, const std::vector<FormatArg>& args);

}  // namespace words
