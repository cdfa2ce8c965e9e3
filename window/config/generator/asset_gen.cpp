// Build-time generator of C++ sources that embed files in the program.
//
//   pell-asset-gen assets <folder> <output.cpp> <function>
//     every file of <folder>, Brotli-compressed, as an AssetTable returned by
//     config::<function>(), with the policy sources of its scripts;
//   pell-asset-gen bytes <file> <output.cpp> <symbol>
//     one file's bytes, unchanged, as config::<symbol> (a std::span).
//
// The output is rewritten only when its text changes, so an unchanged page does
// not rebuild what depends on it.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "window/config/generator/page_scan.h"

namespace fs = std::filesystem;
using config::generator::inline_scripts;
using config::generator::is_html_path;
using config::generator::is_script_path;
using config::generator::sha256_source;

namespace {

// Best compression; a 64 KB window covers each page file whole and keeps the build quick.
constexpr int brotli_quality = BROTLI_MAX_QUALITY;
constexpr int brotli_window_bits = 16;

std::expected<std::string, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path.string());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return content;
}

BrotliEncoderMode mode_for(std::string_view key) {
  for (std::string_view font : {".ttf", ".otf", ".woff"}) {
    if (key.ends_with(font)) return BROTLI_MODE_FONT;
  }
  for (std::string_view text : {".html", ".htm", ".js", ".mjs", ".css", ".json", ".svg", ".txt"}) {
    if (key.ends_with(text)) return BROTLI_MODE_TEXT;
  }
  return BROTLI_MODE_GENERIC;
}

std::expected<std::string, std::string> compress(std::string_view content, BrotliEncoderMode mode) {
  std::string out(BrotliEncoderMaxCompressedSize(content.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(brotli_quality, brotli_window_bits, mode, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::unexpected(std::string("Brotli compression failed"));
  }
  out.resize(out_size);
  return out;
}

// A C++ string literal for any bytes: everything but plain characters as octal escapes.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("/._-+=' ").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char digits[] = "01234567";
      out += {'\\', digits[c >> 6], digits[(c >> 3) & 7], digits[c & 7]};
    }
  }
  out.push_back('"');
  return out;
}

void write_array(std::ostream& out, std::string_view name, std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  out << "constexpr std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out << " 0x" << hex[byte >> 4] << hex[byte & 15] << ',';
  }
  out << "\n};\n";
}

bool is_identifier(std::string_view name) {
  return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

struct PageFile {
  std::string key;  // "/" + path relative to the folder, with '/' separators
  std::string content;
};

std::expected<std::vector<PageFile>, std::string> gather(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return std::unexpected(folder.string() + " is not a folder");
  std::vector<PageFile> files;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    auto content = read_file(it->path());
    if (!content) return std::unexpected(content.error());
    files.push_back({"/" + it->path().lexically_relative(folder).generic_string(), std::move(*content)});
  }
  if (error) return std::unexpected("cannot list " + folder.string() + ": " + error.message());
  if (files.empty()) return std::unexpected(folder.string() + " holds no files");
  std::ranges::sort(files, {}, &PageFile::key);
  return files;
}

std::expected<std::string, std::string> asset_source(const fs::path& folder, std::string_view function) {
  auto files = gather(folder);
  if (!files) return std::unexpected(files.error());

  std::ostringstream out;
  out << "// Generated by pell-asset-gen from the built page; do not edit.\n"
         "#include <cstdint>\n\n#include \"window/config/asset_table.h\"\n\n"
         "namespace config {\nnamespace {\n\n";
  std::vector<std::string> script_sources;
  std::ostringstream entries;
  for (std::size_t i = 0; i < files->size(); ++i) {
    const PageFile& file = (*files)[i];
    auto stream = compress(file.content, mode_for(file.key));
    if (!stream) return std::unexpected(stream.error() + " for " + file.key);
    const std::string name = "file_" + std::to_string(i);
    out << "// " << literal(file.key) << ": " << file.content.size() << " bytes\n";
    write_array(out, name, *stream);
    out << '\n';
    entries << "  table.files.emplace(" << literal(file.key) << ", AssetFile{" << name << ", "
            << file.content.size() << "});\n";
    if (is_script_path(file.key)) script_sources.push_back(sha256_source(file.content));
  }
  out << "}  // namespace\n\nAssetTable " << function << "() {\n  AssetTable table;\n" << entries.str();
  for (const std::string& source : script_sources) {
    out << "  table.script_sources.emplace_back(" << literal(source) << ");\n";
  }
  for (const PageFile& file : *files) {
    if (!is_html_path(file.key)) continue;
    out << "  table.inline_sources[" << literal(file.key) << "] = {";
    const char* separator = "";
    for (const std::string& script : inline_scripts(file.content)) {
      out << separator << literal(sha256_source(script));
      separator = ", ";
    }
    out << "};\n";
  }
  out << "  return table;\n}\n\n}  // namespace config\n";
  return out.str();
}

std::expected<std::string, std::string> bytes_source(const fs::path& file, std::string_view symbol) {
  auto content = read_file(file);
  if (!content) return std::unexpected(content.error());
  if (content->empty()) return std::unexpected(file.string() + " is empty");
  std::ostringstream out;
  out << "// Generated by pell-asset-gen from " << file.filename().string() << "; do not edit.\n"
      << "#include <cstdint>\n#include <span>\n\nnamespace config {\nnamespace {\n\n";
  write_array(out, "bytes", *content);
  out << "\n}  // namespace\n\nextern const std::span<const std::uint8_t> " << symbol << ";\n"
      << "const std::span<const std::uint8_t> " << symbol << "{bytes};\n\n}  // namespace config\n";
  return out.str();
}

std::expected<void, std::string> write_if_changed(const fs::path& path, const std::string& text) {
  if (auto old = read_file(path); old && *old == text) return {};
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return std::unexpected("cannot write " + temporary.string());
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) return std::unexpected("cannot replace " + path.string() + ": " + error.message());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() != 4 || (args[0] != "assets" && args[0] != "bytes") || !is_identifier(args[3])) {
    std::cerr << "usage: pell-asset-gen assets <folder> <output.cpp> <function>\n"
                 "       pell-asset-gen bytes <file> <output.cpp> <symbol>\n";
    return 2;
  }
  const fs::path input(args[1]);
  auto source = args[0] == "assets" ? asset_source(input, args[3]) : bytes_source(input, args[3]);
  if (source) {
    if (auto written = write_if_changed(fs::path(args[2]), *source); !written)
      source = std::unexpected(written.error());
  }
  if (!source) {
    std::cerr << "pell-asset-gen: " << source.error() << '\n';
    return 1;
  }
  return 0;
}
