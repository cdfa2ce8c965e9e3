#include "words/src/lib/format.h"

#include <limits>

namespace words {
namespace {

constexpr std::string_view kModifiers = "-+ #0123456789.hlqztjL";
constexpr std::string_view kConversions = "@dDiuUxXsS";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A position: digits directly after the '%' and a '$' after them. Sets `end`
// past the '$' and gives the 1-based position, or 0 when it is 0 or does not fit
// 64 bits (then the directive is sequential, but still spans the digits and '$').
bool read_position(std::string_view text, std::size_t start, std::size_t& end, std::uint64_t& position) {
  std::size_t i = start;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == start || i == text.size() || text[i] != '$') return false;
  position = 0;
  for (std::size_t d = start; d < i; ++d) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[d] - '0');
    if (position > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      position = 0;
      break;
    }
    position = position * 10 + digit;
  }
  end = i + 1;
  return true;
}

void append_arg(std::string& out, const FormatArg& arg) {
  if (const auto* text = std::get_if<Text>(&arg)) {
    out += text->value;
  } else {
    out += std::to_string(std::get<Int>(arg).value);
  }
}

}  // namespace

// Works on the UTF-8 bytes: every character that takes part in a directive is
// ASCII, and no byte of a multi-byte character is, so this gives the same text
// as walking the scalar values.
std::string format_message(std::string_view text, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(text.size());
  std::uint64_t next_sequential = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      ++i;
      continue;
    }
    if (text[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    const std::size_t start = i;
    std::size_t scan = i + 1;
    std::uint64_t position = 0;
    std::size_t after_position = 0;
    if (read_position(text, scan, after_position, position)) scan = after_position;
    while (scan < text.size() && kModifiers.find(text[scan]) != std::string_view::npos) ++scan;
    if (scan == text.size()) {
      out += text.substr(start);
      break;
    }
    const std::size_t end = scan + 1;
    if (kConversions.find(text[scan]) == std::string_view::npos) {
      out += text.substr(start, end - start);
      i = end;
      continue;
    }
    const std::uint64_t index = position != 0 ? position - 1 : next_sequential++;
    if (index < args.size()) {
      append_arg(out, args[index]);
    } else {
      out += text.substr(start, end - start);
    }
    i = end;
  }
  return out;
}

}  // namespace words
