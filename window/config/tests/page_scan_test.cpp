/*
 * Checks the page-scanning helpers against fixed inputs: the CSP source text built from a SHA-256
 * digest, the inline script bodies pulled from HTML, and the path tests that tell script files and
 * HTML pages apart.
 */
#include "window/config/generator/page_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace config::generator {
namespace {

TEST(Sha256Source, KnownDigestsInStandardBase64) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // The 8-character prefix, 44 Base64 characters for the 32-byte digest with its padding, and the
  // closing quote add up to 53.
  EXPECT_EQ(sha256_source("abc").size(), 53u);
}

TEST(InlineScripts, FindsOnlyScriptsWithoutSource) {
  struct Case {
    const char* html;
    std::vector<std::string> scripts;
  };
  // A src attribute in any letter case drops the script but data-src does not, a quoted > stays
  // inside the tag, and commented-out or look-alike tags are skipped.
  const Case cases[] = {
      {"<script type=\"module\" crossorigin src=\"/assets/a.js\"></script>", {}},
      {"<script>a()</script><p>x</p><script>b()</script>", {"a()", "b()"}},
      {"<SCRIPT Type=module>if (1 > 0) go()</Script>", {"if (1 > 0) go()"}},
      {"<script data-x=\"a>b\" SRC='/x.js'></script>", {}},
      {"<script data-src=\"/x.js\">c()</script>", {"c()"}},
      {"<!-- <script>hidden()</script> --><script>\n shown()\n</script>", {"\n shown()\n"}},
      {"<scripts>no</scripts><noscript>no</noscript>", {}},
      {"<script>'</script>'", {"'"}},
      {"<script>", {""}},
      {"<script src=", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

TEST(PagePaths, ScriptsAndPages) {
  EXPECT_TRUE(is_script_path("/assets/settings-BOpIF5vk.js"));
  EXPECT_TRUE(is_script_path("/worker.mjs"));
  EXPECT_FALSE(is_script_path("/assets/settings.css"));
  EXPECT_FALSE(is_script_path("/assets/settings.json"));
  EXPECT_TRUE(is_html_path("/settings.html"));
  EXPECT_FALSE(is_html_path("/settings.html.br"));
}

}  // namespace
}  // namespace config::generator
