// What the table generator reads from the page's files: inline scripts of HTML
// pages and the policy source of a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace config::generator {

// The text of every inline <script> element (one without a src attribute) of an
// HTML document, in document order; scripts inside comments are not counted.
std::vector<std::string> inline_scripts(std::string_view html);

// "'sha256-" + standard Base64 of the SHA-256 digest of `content` + "'".
std::string sha256_source(std::string_view content);

bool is_script_path(std::string_view path);
bool is_html_path(std::string_view path);

}  // namespace config::generator
