// The program's context as the shell's built-in commands see it.
#include "window/config/shell_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/builtin_commands.h"

namespace config {
// Its table must hold /inline.html and /assets/app-Ab_9-x2Z.js, because ShellPageFile requires
// both.
AssetTable fixture_assets();  // generated from tests/fixture-dist
}

namespace shell {
namespace {

using ::testing::HasSubstr;

class BuiltinTest : public ::testing::Test {
 protected:
  // An empty asset table is enough for this fixture, since none of its tests looks up a page.
  Context context = config::shell_context(config::generated_context(config::AssetTable{}));
  std::vector<std::string> asked;
  // Records every command it is asked and answers only window:title, so a test can tell whether
  // run_builtin reached the platform and whether an answer came from it.
  PlatformQuery platform = [this](std::string_view command) -> std::optional<Answer> {
    asked.emplace_back(command);
    if (command == "window:title") return std::string(R"("Pell")");
    return std::nullopt;
  };
};

TEST_F(BuiltinTest, GrantedCommandsAnswerOnTheWindowMain) {
  EXPECT_EQ(run_builtin(context, "app:name", "main", true, platform), Answer(R"("Pell Settings")"));
  EXPECT_EQ(run_builtin(context, "app:version", "main", true, platform), Answer(R"("0.2.0")"));
  EXPECT_EQ(run_builtin(context, "app:identifier", "main", true, platform),
            Answer('"' + context.identifier + '"'));
  EXPECT_EQ(run_builtin(context, "window:title", "main", true, platform), Answer(R"("Pell")"));
}

// Each of these commands is granted on main, but the shell has no handler for it, so the answer is
// an error that names the command.
TEST_F(BuiltinTest, GrantedCommandsTheShellDoesNotCarryAreNotAvailable) {
  for (const char* command :
       {"event:listen", "menu:create", "tray:create", "path:join", "window:toggle-maximize"}) {
    const Answer answer = run_builtin(context, command, "main", true, platform);
    ASSERT_FALSE(answer) << command;
    EXPECT_EQ(answer.error(), std::string(command) + " is not available in this shell");
  }
}

TEST_F(BuiltinTest, RefusedCommandsAreRejectedBeforeThePlatformIsAsked) {
  struct Case {
    const char* command;
    const char* label;
    bool local;
    const char* error;
  };
  // The cases cover a command refused on main, a granted command on another or similar-looking
  // label, a granted command on a window showing remote content, and names whose module or command
  // part is unknown or empty; only a substring of each error is checked.
  const Case cases[] = {
      {"window:show", "main", true, "window:show not allowed on window \"main\""},
      {"window:create", "main", true, "not allowed"},
      {"webview:create-webview-window", "main", true, "not allowed"},
      {"app:exit", "main", true, "not allowed"},
      {"app:name", "other", true, "app:name not allowed on window \"other\""},
      {"window:title", "mainx", true, "not allowed"},
      {"window:title", "main", false, "not allowed on window \"main\" showing remote content"},
      {"window:fly", "main", true, "unknown command window:fly"},
      {"nothing:name", "main", true, "unknown command nothing:name"},
      {"app:", "main", true, "unknown command app:"},
      {":name", "main", true, "unknown command :name"},
  };
  for (const Case& c : cases) {
    const Answer answer = run_builtin(context, c.command, c.label, c.local, platform);
    ASSERT_FALSE(answer) << c.command;
    EXPECT_THAT(answer.error(), HasSubstr(c.error)) << c.command;
  }
  // No case may reach the platform query, so every refusal must come before the platform is asked.
  EXPECT_TRUE(asked.empty());
}

TEST(ShellPageFile, PagesCarryTheirPolicyOtherFilesNone) {
  // Built from the fixture assets, unlike the fixture above, because page_file needs real files to
  // find.
  const Context context = config::shell_context(config::generated_context(config::fixture_assets()));
  const auto page = context.page_file("/inline.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html");
  const config::AppContext app = config::generated_context(config::fixture_assets());
  // The page's policy must equal what page_security_policy gives for the same policy, assets and
  // path.
  EXPECT_EQ(page->security_policy,
            config::page_security_policy(app.security_policy, app.assets, "/inline.html"));
  EXPECT_EQ(page->body, config::lookup_asset(app.assets, "/inline.html"));

  const auto script = context.page_file("/assets/app-Ab_9-x2Z.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->content_type, "text/javascript");
  // Files that are not HTML pages carry no security policy.
  EXPECT_FALSE(script->security_policy);
  EXPECT_FALSE(context.page_file("/missing.html"));
  // Lookup is by exact path, so a query string makes the page not found.
  EXPECT_FALSE(context.page_file("/inline.html?x=1"));
}

}  // namespace
}  // namespace shell
