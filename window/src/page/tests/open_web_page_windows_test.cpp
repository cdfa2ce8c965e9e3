// The command line that hands a web address to Explorer, split again the way
// Windows programs split theirs.
#include <windows.h>
//
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/src/page/command_line.h"

namespace window {
namespace {

// Splits a command line with the shell's own parser, so command_line is checked against the rule
// Windows programs really use; the char16_t and wchar_t views are reinterpreted because both hold
// UTF-16 on Windows.
std::vector<std::u16string> split(const std::u16string& line) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
  std::vector<std::u16string> parts;
  for (int i = 0; i < count; ++i) {
    const auto* argument = reinterpret_cast<const char16_t*>(arguments[i]);
    parts.emplace_back(argument);
  }
  LocalFree(arguments);
  return parts;
}

TEST(ExplorerCommandLine, TheAddressComesBackAsTheOneArgument) {
  const std::u16string program = u"C:\\windows\\explorer.exe";
  for (const std::u16string address : {
           u"https://pell.example.com",
           u"https://pell.example.com/a b?x=1&y=\"quoted\"",
           u"https://pell.example.com/path\\",
           u"https://pell.example.com/\\\\\"x\\\"",
           u"https://pell.example.com/caf\u00e9 %20 | & ^ < >",
           u"",
       }) {
    const std::u16string line = command_line(program, address);
    EXPECT_EQ(split(line), (std::vector<std::u16string>{program, address}))
        << std::string(line.begin(), line.end());
  }
  // Pins the exact quoting: each part is wrapped in quotes, and in a\"b the one backslash before
  // the quote becomes two plus one escaping the quote, giving a, three backslashes, quote, b.
  EXPECT_EQ(command_line(u"p", u"a\\\"b"), u"\"p\" \"a\\\\\\\"b\"");
}

}  // namespace
}  // namespace window
