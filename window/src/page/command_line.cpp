#include "window/src/page/command_line.h"

namespace window {
namespace {

void append_quoted(std::u16string& line, std::u16string_view text) {
  line += u'"';
  std::size_t backslashes = 0;
  for (const char16_t unit : text) {
    if (unit == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count literally unless a quote follows them.
    line.append(unit == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    line += unit;
  }
  // The closing quote follows: the backslashes before it are doubled.
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

}  // namespace

std::u16string command_line(std::u16string_view program, std::u16string_view argument) {
  std::u16string line;
  append_quoted(line, program);
  line += u' ';
  append_quoted(line, argument);
  return line;
}

}  // namespace window
