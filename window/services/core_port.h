// The core's port file pell.port: the port as decimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace services {

// The port in the text of a port file: trimmed of Unicode white space at both
// ends, then an optional "+" and ASCII digits, at most 65535 (leading zeros
// allowed). Nothing for anything else, ill-formed UTF-8 included: bytes that
// are not well-formed are never taken for white space.
std::optional<std::uint16_t> parse_port(std::string_view text);

}  // namespace services
