/*
 * Serves the embedded page files and their policies. A lookup decompresses a file's Brotli stream
 * into a buffer of its recorded size. An HTML answer's policy is the configured policy plus a
 * script-src directive of 'self', the shared script hashes and that page's inline hashes, in that
 * order. Content types come from the path's extension alone.
 */
#include "window/config/asset_table.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace config {

std::optional<std::string> lookup_asset(const AssetTable& table, std::string_view path) {
  const auto found = table.files.find(path);
  if (found == table.files.end()) return std::nullopt;
  const AssetFile& file = found->second;
  std::string content(file.size, '\0');
  std::size_t decoded_size = content.size();
  // One call suffices: the recorded size is exactly what a complete stream decodes to.
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      file.brotli.size(), file.brotli.data(), &decoded_size, reinterpret_cast<std::uint8_t*>(content.data()));
  // A stream that decodes short, or would need more room than the recorded size, gives nothing
  // rather than truncated content.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) return std::nullopt;
  return content;
}

std::vector<std::string> policy_sources(const AssetTable& table, std::string_view page_path) {
  std::vector<std::string> sources = table.script_sources;
  if (const auto page = table.inline_sources.find(page_path); page != table.inline_sources.end()) {
    sources.insert(sources.end(), page->second.begin(), page->second.end());
  }
  return sources;
}

std::string page_security_policy(std::string_view security_policy, const AssetTable& table,
                                 std::string_view page_path) {
  std::string policy(security_policy);
  // The separator is added only after a non-empty policy; an empty one yields just the script-src
  // directive.
  if (!policy.empty()) policy += "; ";
  policy += "script-src 'self'";
  for (const std::string& source : policy_sources(table, page_path)) {
    policy += ' ';
    policy += source;
  }
  return policy;
}

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> content_types = {{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
}};

}  // namespace

std::string_view content_type(std::string_view path) {
  for (const auto& [extension, type] : content_types) {
    // Matching is case-sensitive, so "/Logo.PNG" falls to application/octet-stream.
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

bool is_html_path(std::string_view path) {
  return content_type(path) == "text/html";
}

}  // namespace config
