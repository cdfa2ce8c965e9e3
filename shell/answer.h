// What a command called through the invoke bridge answers: the JSON text that
// fulfils the page's promise, or the error text it is rejected with. The
// shell's built-in commands and the program's own commands answer alike.
#pragma once

#include <expected>
#include <string>

namespace shell {

using Answer = std::expected<std::string, std::string>;

}  // namespace shell
