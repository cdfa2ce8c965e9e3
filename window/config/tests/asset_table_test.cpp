/*
 * Tests the asset table and the generator that builds it. Every file of the source folder must be
 * present under its "/"-prefixed relative path and decode to its exact bytes. Script sources must
 * hash the decoded scripts, and inline script hashes are kept per page and appended by
 * policy_sources. Lookups find exact keys only, and streams that do not decode to their recorded
 * size are refused. Page policies gain a script-src directive and content types follow the
 * extension. The generator executable fails on unusable input without writing output.
 */
#include "window/config/asset_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/config/generator/page_scan.h"

namespace config {

// Declared at namespace scope rather than inside the anonymous namespace, so it names a function
// with external linkage in config.
AssetTable fixture_assets();  // generated from tests/fixture-dist

namespace {

namespace fs = std::filesystem;

// Every file of the folder is a key, and its stream decodes to exactly that file;
// the script sources are the hashes of the scripts as served.
void expect_table_holds_folder(const AssetTable& table, const fs::path& folder) {
  std::set<std::string> keys_on_disk;
  std::set<std::string> expected_script_sources;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Keys are the path relative to the folder with '/' separators and a leading '/', so
    // folder/assets/x.js becomes "/assets/x.js".
    const std::string key = "/" + entry.path().lexically_relative(folder).generic_string();
    keys_on_disk.insert(key);
    const std::string content = test_support::read_text(entry.path());
    const auto served = lookup_asset(table, key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(*served, content) << key;
    // Stored compressed: anything but a tiny file comes out smaller.
    if (content.size() > 1024) {
      EXPECT_LT(table.files.at(key).brotli.size(), content.size()) << key;
    }
    // Hashes the decoded content, the same bytes the table serves for that key.
    if (generator::is_script_path(key)) expected_script_sources.insert(generator::sha256_source(*served));
  }
  std::set<std::string> keys;
  for (const auto& [key, file] : table.files) keys.insert(key);
  EXPECT_EQ(keys, keys_on_disk);
  const std::set<std::string> script_sources(table.script_sources.begin(), table.script_sources.end());
  EXPECT_EQ(script_sources, expected_script_sources);
  // 53 = 8 for "'sha256-", plus 44 Base64 characters for the 32-byte digest, plus 1 for the
  // closing quote.
  for (const std::string& source : table.script_sources) EXPECT_EQ(source.size(), 53u) << source;
  ASSERT_TRUE(table.inline_sources.contains("/settings.html"));
}

TEST(EmbeddedAssets, HoldTheBuiltPage) {
  const AssetTable table = embedded_assets();
  expect_table_holds_folder(table, PELL_TEST_PAGE_DIR);
  EXPECT_EQ(table.inline_sources.at("/settings.html"), std::vector<std::string>{});
  // The page has no inline scripts, so its policy sources are just the table's script sources.
  EXPECT_EQ(policy_sources(table, "/settings.html"), table.script_sources);
}

TEST(EmbeddedAssets, ScriptSourceIsOfTheServedScriptNotItsStream) {
  const AssetTable table = embedded_assets();
  ASSERT_FALSE(table.script_sources.empty());
  std::set<std::string> compressed_hashes;
  for (const auto& [key, file] : table.files) {
    if (!generator::is_script_path(key)) continue;
    const std::string stream(file.brotli.begin(), file.brotli.end());
    compressed_hashes.insert(generator::sha256_source(stream));
  }
  // A source equal to the hash of a compressed stream would mean the stream, not the served
  // script, had been hashed.
  for (const std::string& source : table.script_sources) EXPECT_FALSE(compressed_hashes.contains(source));
}

TEST(FixtureAssets, GeneratorEmbedsAnyFolder) {
  const AssetTable table = fixture_assets();
  expect_table_holds_folder(table, PELL_TEST_FIXTURE_DIR);
  EXPECT_EQ(table.files.size(), 5u);
  // An empty file decodes to an empty string, which differs from the empty optional returned for a
  // missing key.
  EXPECT_EQ(lookup_asset(table, "/assets/empty.txt"), std::string());
  // Inline scripts are hashed per page (computed independently with openssl); comments do not count.
  EXPECT_EQ(table.inline_sources.at("/settings.html"), std::vector<std::string>{});
  const std::vector<std::string> inline_hashes = {"'sha256-tnJBpyVfmdc0yBzZRDNDVdcmQrLEWNv1fGGeJJzQM9E='",
                                                  "'sha256-lSz2YFQNcTBLCrxkUVMbStTW9IYaL7A9QHuqU08lTHU='"};
  EXPECT_EQ(table.inline_sources.at("/inline.html"), inline_hashes);
  EXPECT_EQ(table.inline_sources.size(), 2u);
  // Policy sources are the table's script sources followed by the page's inline hashes, in that
  // order.
  std::vector<std::string> page_sources = table.script_sources;
  page_sources.insert(page_sources.end(), inline_hashes.begin(), inline_hashes.end());
  EXPECT_EQ(policy_sources(table, "/inline.html"), page_sources);
  // A page with no inline entry gets the script sources alone.
  EXPECT_EQ(policy_sources(table, "/not-a-page.html"), table.script_sources);
}

TEST(LookupAsset, FindsOnlyExactKeys) {
  const AssetTable table = embedded_assets();
  ASSERT_TRUE(lookup_asset(table, "/settings.html").has_value());
  // There is no case folding, query stripping, slash normalization or directory lookup; only the
  // exact key is found.
  for (const char* path : {"/Settings.html", "/SETTINGS.HTML", "settings.html", "", "/",
                           "/settings.html?view=history", "/settings.htm", "/settings.html/",
                           "//settings.html", "/assets", "/index.html", "/assets/missing.js"}) {
    EXPECT_FALSE(lookup_asset(table, path).has_value()) << path;
  }
}

TEST(LookupAsset, RefusesAStreamThatDoesNotDecodeToItsSize) {
  static constexpr std::uint8_t empty_stream[] = {0x06};  // a complete stream of no bytes
  AssetTable table;
  table.files.emplace("/empty", AssetFile{empty_stream, 0});
  table.files.emplace("/claims-more", AssetFile{empty_stream, 3});
  const AssetTable real = embedded_assets();
  const AssetFile& page = real.files.at("/settings.html");
  // Half of a real stream, and the full stream with its recorded size one short, must both be
  // refused, along with an empty stream claiming three bytes.
  table.files.emplace("/truncated", AssetFile{page.brotli.first(page.brotli.size() / 2), page.size});
  table.files.emplace("/claims-less", AssetFile{page.brotli, page.size - 1});
  // A zero-size file decodes to an empty string rather than nothing.
  EXPECT_EQ(lookup_asset(table, "/empty"), std::string());
  for (const char* path : {"/claims-more", "/truncated", "/claims-less"}) {
    EXPECT_FALSE(lookup_asset(table, path).has_value()) << path;
  }
}

TEST(PageSecurityPolicy, AddsScriptSourceDirective) {
  AssetTable table;
  table.script_sources = {"'sha256-a'"};
  table.inline_sources["/p.html"] = {"'sha256-b'"};
  // The directive is appended after "; " as 'self', then the script sources, then the page's
  // inline sources, all separated by spaces.
  EXPECT_EQ(page_security_policy("default-src 'self'", table, "/p.html"),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'");
  EXPECT_EQ(page_security_policy("default-src 'self'", table, "/q.html"),
            "default-src 'self'; script-src 'self' 'sha256-a'");
}

TEST(ContentType, ByExtension) {
  EXPECT_EQ(content_type("/settings.html"), "text/html");
  EXPECT_EQ(content_type("/assets/settings-BOpIF5vk.js"), "text/javascript");
  EXPECT_EQ(content_type("/assets/settings-Bgd4IhCc.css"), "text/css");
  EXPECT_EQ(content_type("/assets/Silkscreen-Regular-BKgELZo4.ttf"), "font/ttf");
  EXPECT_EQ(content_type("/assets/x.woff2"), "font/woff2");
  EXPECT_EQ(content_type("/data.bin"), "application/octet-stream");
  EXPECT_TRUE(is_html_path("/settings.html"));
  EXPECT_FALSE(is_html_path("/assets/settings-BOpIF5vk.js"));
}

// The generator refuses folders that cannot be a built page, so a broken page build
// fails the program's build instead of embedding nothing.
TEST(AssetGenerator, FailsOnMissingOrEmptyFolder) {
  const test_support::TempFolder folder;
  const fs::path& scratch = folder.path();
  fs::create_directories(scratch / "empty");
  const std::string output = (scratch / "out.cpp").string();
  const auto run = [&](const std::string& args) {
    // The generator's error output is discarded, and std::system returns nonzero when the command
    // fails.
    return std::system((std::string(PELL_TEST_ASSET_GEN) + " " + args + " 2>/dev/null").c_str());
  };
  EXPECT_NE(run("assets " + (scratch / "missing").string() + " " + output + " f"), 0);
  EXPECT_NE(run("assets " + (scratch / "empty").string() + " " + output + " f"), 0);
  EXPECT_NE(run("assets " + std::string(PELL_TEST_FIXTURE_DIR) + " " + output + " not-an-identifier"), 0);
  // None of the three refused runs may leave an output file; the successful run comes after this
  // check so that it cannot mask a stray file.
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(run("assets " + std::string(PELL_TEST_FIXTURE_DIR) + " " + output + " f"), 0);
  EXPECT_TRUE(fs::exists(output));
}

}  // namespace
}  // namespace config
