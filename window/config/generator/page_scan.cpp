/*
 * Finds inline script bodies in HTML at build time and hashes contents into 'sha256-…' policy
 * sources. The scan jumps between '<' positions, skips comments and accepts "<script" start tags
 * in any case. It reads their attributes, honouring quoted values, to find the tag's end and any
 * src, then takes the text up to the next "</script" as the body; src scripts are left out. Path
 * tests match extensions in any case.
 */
#include "window/config/generator/page_scan.h"

#include <nettle/base64.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstdint>

namespace config::generator {
namespace {

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Position of `needle` (lower case ASCII) in `text` from `from`, ignoring case.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    bool same = true;
    // Only the text side is lowered, so the needle must already be lower case.
    for (std::size_t j = 0; j < needle.size() && same; ++j) same = lower_ascii(text[i + j]) == needle[j];
    if (same) return i;
  }
  return std::string_view::npos;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  return std::ranges::equal(text.substr(text.size() - suffix.size()), suffix,
                            [](char a, char b) { return lower_ascii(a) == b; });
}

struct OpenTag {
  std::size_t end = std::string_view::npos;  // just past '>'
  bool has_src = false;
};

bool ends_attribute_name(char c) {
  return is_space(c) || c == '=' || c == '>' || c == '/';
}

// From just after an attribute's name: past its "= value" when it has one (white
// space around '=' allowed). npos when a quoted value is never closed.
std::size_t skip_attribute_value(std::string_view html, std::size_t pos) {
  while (pos < html.size() && is_space(html[pos])) ++pos;
  // A valueless attribute such as async returns the position after any white space following its
  // name.
  if (pos >= html.size() || html[pos] != '=') return pos;
  ++pos;
  while (pos < html.size() && is_space(html[pos])) ++pos;
  if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
    const std::size_t close = html.find(html[pos], pos + 1);
    // An unclosed quote gives npos; the tag then has no end and the whole scan stops.
    return close == std::string_view::npos ? std::string_view::npos : close + 1;
  }
  while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>') ++pos;
  return pos;
}

// Reads the attributes of a start tag from just after its name up to its '>',
// honouring quoted values (which may hold '>').
OpenTag read_open_tag(std::string_view html, std::size_t pos) {
  OpenTag tag;
  while (pos < html.size()) {
    const char c = html[pos];
    if (c == '>') {
      tag.end = pos + 1;
      return tag;
    }
    if (is_space(c) || c == '/') {
      ++pos;
      continue;
    }
    const std::size_t name_start = pos;
    while (pos < html.size() && !ends_attribute_name(html[pos])) ++pos;
    std::string name(html.substr(name_start, pos - name_start));
    std::ranges::transform(name, name.begin(), lower_ascii);
    // Only the presence of src counts; even src="" excludes the script.
    if (name == "src") tag.has_src = true;
    pos = skip_attribute_value(html, pos);
    if (pos == std::string_view::npos) return tag;
  }
  return tag;
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    if (open == std::string_view::npos) break;
    // Comments are skipped whole, so a "<script" inside one is ignored; an unclosed comment ends
    // the scan.
    if (html.substr(open).starts_with("<!--")) {
      const std::size_t close = html.find("-->", open + 4);
      if (close == std::string_view::npos) break;
      pos = close + 3;
      continue;
    }
    const std::size_t name_end = open + 7;  // just past "<script"
    // Slicing at name_end lets a match occur only at open. The name must then be followed by
    // space, '>' or '/', so "<scripts>" and a "<script" at the very end are passed over.
    if (find_ignoring_case(html.substr(0, name_end), "<script", open) != open || name_end >= html.size() ||
        !(is_space(html[name_end]) || html[name_end] == '>' || html[name_end] == '/')) {
      pos = open + 1;
      continue;
    }
    const OpenTag tag = read_open_tag(html, name_end);
    if (tag.end == std::string_view::npos) break;
    // The body ends at the first "</script" in any case, even one inside a script string; without
    // one it runs to the end of the text.
    const std::size_t close = find_ignoring_case(html, "</script", tag.end);
    const std::size_t content_end = close == std::string_view::npos ? html.size() : close;
    if (!tag.has_src) scripts.emplace_back(html.substr(tag.end, content_end - tag.end));
    // Resuming at the close tag means its "</" is rejected on the next pass as not a script start.
    pos = content_end;
  }
  return scripts;
}

std::string sha256_source(std::string_view content) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, content.size(), reinterpret_cast<const std::uint8_t*>(content.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  // Padded Base64 of a 32-byte digest is 44 characters with no terminator, so exactly sizeof
  // encoded is appended.
  char encoded[BASE64_ENCODE_RAW_LENGTH(SHA256_DIGEST_SIZE)];
  base64_encode_raw(encoded, sizeof digest, digest);
  std::string source = "'sha256-";
  source.append(encoded, sizeof encoded).push_back('\'');
  return source;
}

bool is_script_path(std::string_view path) {
  return ends_with_ignoring_case(path, ".js") || ends_with_ignoring_case(path, ".mjs");
}

bool is_html_path(std::string_view path) {
  return ends_with_ignoring_case(path, ".html") || ends_with_ignoring_case(path, ".htm");
}

}  // namespace config::generator
