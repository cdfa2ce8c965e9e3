// The command line of a Windows program, which gets its arguments as one text
// that the program splits again.
#pragma once

#include <string>
#include <string_view>

namespace window {

// `program` and `argument` quoted so that the usual splitting of a command
// line (the C runtime's, CommandLineToArgvW) gives back exactly these two
// texts: each is wrapped in double quotes, a quote inside is escaped by a
// backslash, and backslashes before a quote are doubled.
std::u16string command_line(std::u16string_view program, std::u16string_view argument);

}  // namespace window
