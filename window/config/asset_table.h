// The page files compiled into the program, Brotli-compressed, and the
// content-security-policy sources the shell adds when it serves a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// One stored file: a complete Brotli stream and the size of what it decodes to.
struct AssetFile {
  std::span<const std::uint8_t> brotli;
  std::size_t size = 0;
};

struct AssetTable {
  // Request path ("/settings.html", "/assets/...") to stored file. Keys are
  // compared byte for byte: case matters and a URL's query is not part of a key.
  std::map<std::string, AssetFile, std::less<>> files;
  // Sources added to the script-src directive of every page served, e.g.
  // "'sha256-<44 Base64 characters>'" for each script file.
  std::vector<std::string> script_sources;
  // Page path to the sources of that page's inline scripts; every HTML file has
  // an entry, empty when it has no inline script.
  std::map<std::string, std::vector<std::string>, std::less<>> inline_sources;
};

// The table of the built page, generated from its files when the program is built.
AssetTable embedded_assets();

// The decompressed content of the file at `path`, decompressed anew at each call;
// nothing when the path is not a key of `files` (or its stream does not decode to
// its recorded size, which a generated table never does).
std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view path);

// The policy sources for the page at `page_path`: `script_sources`, then the
// page's `inline_sources` entry, if any.
std::vector<std::string> policy_sources(const AssetTable& table, std::string_view page_path);

// The policy text of an HTML answer: `security_policy` followed by a script-src
// directive holding 'self' and the page's policy sources.
std::string page_security_policy(std::string_view security_policy, const AssetTable& table,
                                 std::string_view page_path);

// The MIME type (no parameters; text types are UTF-8) for a request path, by its
// extension; "application/octet-stream" when the extension is not known.
std::string_view content_type(std::string_view path);

// Whether the path names an HTML page (answers to it carry the policy header).
bool is_html_path(std::string_view path);

}  // namespace config
