// The string tables built into the program: the apps "pell" and "splat", each in
// the ten languages, as the JSON text of words/tables/<app>/<lang>.json with the
// product web site's host set at build time.
#pragma once

#include <optional>
#include <string_view>

namespace words {

// The table of exactly this app and language code, or none.
std::optional<std::string_view> embedded_table(std::string_view app, std::string_view lang);

}  // namespace words
