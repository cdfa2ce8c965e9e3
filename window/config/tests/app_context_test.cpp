/*
 * Checks the application context built from the embedded assets, and the built-in permission data.
 * It covers the identity fields and that the assets and window icon come through intact. It also
 * covers every plugin's allow/deny layout and default sets, the grants resolved from them, which
 * calls command_allowed lets through, that the program's own command names stay outside the data,
 * and how window patterns match. The counts here repeat the totals pinned by static_asserts beside
 * the permission tables, so a change to the tables must update both.
 */
#include "window/config/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "shell/builtin_commands.h"
#include "testing/file_text.h"

namespace config {
namespace {

TEST(GeneratedContext, HoldsTheApplicationsIdentity) {
  const AppContext context = generated_context(embedded_assets());
  EXPECT_EQ(context.product_name, "Pell Settings");
  EXPECT_EQ(context.identifier, "com.example.pell.window");
  EXPECT_EQ(context.security_policy,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; img-src 'self' data:");
  EXPECT_EQ(context.frontend_dir, "../page/dist");
  EXPECT_EQ(context.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                            "icons/128x128@2x.png", "icons/icon.ico"}));
  // No window is configured, so windows is empty.
  EXPECT_TRUE(context.windows.empty());
  EXPECT_EQ(context.package.name, "Pell Settings");
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 2, 0}));
  EXPECT_EQ(context.package.authors, "");
  EXPECT_EQ(
      context.package.description,
      "Pell's on-demand settings and history window off the Mac: one WebView opened from the tray and gone "
      "when closed.");
  EXPECT_EQ(context.package.package_name, "pell-window");
}

TEST(GeneratedContext, CarriesTheGivenAssetsAndTheIcon) {
  const AssetTable assets = embedded_assets();
  const AppContext context = generated_context(assets);
  // Sizes, script sources and one decoded page must agree with the table that was passed in.
  EXPECT_EQ(context.assets.files.size(), assets.files.size());
  EXPECT_EQ(context.assets.script_sources, assets.script_sources);
  EXPECT_EQ(lookup_asset(context.assets, "/settings.html"), lookup_asset(assets, "/settings.html"));
  const std::string png = test_support::read_text(PELL_TEST_ICON_PNG);
  ASSERT_TRUE(context.window_icon.has_value());
  // The icon bytes must equal the PNG file read from disk, compared as a string of bytes.
  EXPECT_EQ(std::string(context.window_icon->begin(), context.window_icon->end()), png);
}

TEST(Permissions, PluginsCommandsAndSets) {
  const Permissions permissions = builtin_permissions();
  const std::vector<std::string> keys_in_order = {"app",       "event", "image",   "menu",  "path",
                                                  "resources", "tray",  "webview", "window"};
  // These per-plugin counts sum to 165, the total checked below.
  const std::map<std::string, std::size_t> command_counts = {{"path", 8},      {"event", 4}, {"window", 79},
                                                             {"webview", 18},  {"app", 16},  {"image", 5},
                                                             {"resources", 1}, {"menu", 22}, {"tray", 12}};
  std::vector<std::string> keys;
  std::size_t commands = 0, allow_or_deny = 0;
  for (const PluginPermissions& plugin : permissions.plugins) {
    keys.push_back(plugin.key);
    EXPECT_EQ(plugin.commands.size(), command_counts.at(plugin.key)) << plugin.key;
    commands += plugin.commands.size();
    // This is the layout builtin_permissions produces: the allow permission of command i sits at
    // index 2i and its deny at 2i + 1.
    ASSERT_EQ(plugin.permissions.size(), 2 * plugin.commands.size());
    for (std::size_t i = 0; i < plugin.commands.size(); ++i) {
      const std::string& command = plugin.commands[i];
      EXPECT_EQ(plugin.permissions[2 * i].identifier, "allow-" + command);
      EXPECT_EQ(plugin.permissions[2 * i].allowed_commands, std::vector<std::string>{command});
      EXPECT_TRUE(plugin.permissions[2 * i].denied_commands.empty());
      EXPECT_EQ(plugin.permissions[2 * i + 1].identifier, "deny-" + command);
      EXPECT_EQ(plugin.permissions[2 * i + 1].denied_commands, std::vector<std::string>{command});
      EXPECT_TRUE(plugin.permissions[2 * i + 1].allowed_commands.empty());
      // Kebab case, so every built-in name is "<plugin>:<command>" with one ':'.
      EXPECT_TRUE(command.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos) << command;
    }
    allow_or_deny += plugin.permissions.size();
    EXPECT_EQ(plugin.default_set.identifier, "default");
  }
  EXPECT_EQ(keys, keys_in_order);
  EXPECT_EQ(commands, 165u);
  // Twice the 165 commands, one allow and one deny each.
  EXPECT_EQ(allow_or_deny, 330u);
  EXPECT_EQ(permissions.default_set.identifier, "default");
  EXPECT_EQ(permissions.default_set.permissions,
            (std::vector<std::string>{"path:default", "event:default", "window:default", "webview:default",
                                      "app:default", "image:default", "resources:default", "menu:default",
                                      "tray:default"}));
}

TEST(Permissions, GrantsFollowTheDefaultSets) {
  const Permissions permissions = builtin_permissions();
  // 92 is the sum of the default set sizes.
  ASSERT_EQ(permissions.grants.size(), 92u);
  // Grants come in the top-level set's order, each plugin's in its default set's order.
  std::vector<std::string> plugin_runs;
  std::map<std::string, std::size_t> per_plugin;
  for (const PermissionGrant& grant : permissions.grants) {
    // A new run starts whenever the plugin changes, so a plugin whose grants were split into two
    // stretches would appear twice and fail the comparison below.
    if (plugin_runs.empty() || plugin_runs.back() != grant.plugin) plugin_runs.push_back(grant.plugin);
    ++per_plugin[grant.plugin];
    // Every grant names only "main", carries no webviews and is local_only.
    EXPECT_EQ(grant.windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(grant.webviews.empty());
    EXPECT_TRUE(grant.local_only);
  }
  EXPECT_EQ(plugin_runs, (std::vector<std::string>{"path", "event", "window", "webview", "app", "image",
                                                   "resources", "menu", "tray"}));
  // Each count equals the size of that plugin's default set; window's 28 are its read-only queries
  // plus toggle-maximize.
  EXPECT_EQ(per_plugin, (std::map<std::string, std::size_t>{{"path", 8},
                                                            {"event", 4},
                                                            {"window", 28},
                                                            {"webview", 4},
                                                            {"app", 8},
                                                            {"image", 5},
                                                            {"resources", 1},
                                                            {"menu", 22},
                                                            {"tray", 12}}));
  // Each grant is exactly an allow permission listed by its plugin's default set.
  for (const PermissionGrant& grant : permissions.grants) {
    const auto plugin = std::ranges::find(permissions.plugins, grant.plugin, &PluginPermissions::key);
    ASSERT_NE(plugin, permissions.plugins.end());
    // Rebuilds "allow-<command>" and requires it in the plugin's default set, which ties each
    // grant back to the table it came from.
    EXPECT_NE(std::ranges::find(plugin->default_set.permissions, "allow-" + grant.command),
              plugin->default_set.permissions.end())
        << grant.plugin << ":" << grant.command;
  }
}

TEST(CommandAllowed, OnlyGrantedCommandsFromTheMainWindowShowingOurPage) {
  // Built from an empty asset table; these cases exercise only the permission answers.
  const AppContext context = generated_context(AssetTable{});
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  // Labels must match "main" whole and by case, so "Main", "main2" and "" fail. A page that is not
  // local fails because every grant is local_only. Plugin and command names match exactly, so
  // "windows:inner-size" and "app:Name" find nothing.
  const Case cases[] = {
      {"window:inner-size", "main", true, true},
      {"app:name", "main", true, true},
      {"path:join", "main", true, true},
      {"tray:create", "main", true, true},
      {"window:toggle-maximize", "main", true, true},
      {"webview:toggle-devtools", "main", true, true},
      // Outside the default sets.
      {"window:show", "main", true, false},
      {"window:create", "main", true, false},
      {"window:close", "main", true, false},
      {"webview:create-webview-window", "main", true, false},
      {"app:exit", "main", true, false},
      {"app:default-window-icon", "main", true, false},
      // Another window or a remote page.
      {"window:inner-size", "other", true, false},
      {"window:inner-size", "Main", true, false},
      {"window:inner-size", "main2", true, false},
      {"window:inner-size", "", true, false},
      {"window:inner-size", "main", false, false},
      {"app:name", "main", false, false},
      // Not built-in names, or malformed ones.
      {"inner-size", "main", true, false},
      {"window:", "main", true, false},
      {":inner-size", "main", true, false},
      {"windows:inner-size", "main", true, false},
      {"window:inner-size:x", "main", true, false},
      {"app:Name", "main", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_allowed(context, c.command, c.window, c.local), c.allowed)
        << c.command << " from " << c.window << (c.local ? " (local)" : " (remote)");
  }
}

TEST(CommandAllowed, ProgramCommandsAreNotInTheData) {
  // Collects every plugin key, command, permission identifier and granted command, so that none of
  // the program's own names can be found anywhere in the built-in data.
  const Permissions permissions = builtin_permissions();
  std::set<std::string> names;
  for (const PluginPermissions& plugin : permissions.plugins) {
    names.insert(plugin.key);
    for (const std::string& command : plugin.commands) names.insert(command);
    for (const Permission& permission : plugin.permissions) names.insert(permission.identifier);
  }
  for (const PermissionGrant& grant : permissions.grants) names.insert(grant.command);
  for (const char* own :
       {"settings", "welcome", "history", "act", "copy_history", "finish_welcome", "ready"}) {
    EXPECT_FALSE(shell::is_builtin_command(own)) << own;
    EXPECT_FALSE(names.contains(own)) << own;
    // Denied even from "main" on a local page, because these names carry no ':'.
    EXPECT_FALSE(command_allowed(permissions, own, "main", true)) << own;
  }
  // The "<plugin>:<command>" form counts as built-in for the shell.
  EXPECT_TRUE(shell::is_builtin_command("window:inner-size"));
}

TEST(WindowPattern, StarMatchesAnyRun) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // "m*n" fails on "mains" because, after the final 'n', the star can only advance the label, and
  // the 's' is left unmatched. "a*b*c" fails on "acb" because the pattern's last 'c' is never
  // reached. An empty pattern matches only an empty label.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mai", false},
      {"main", "mainx", false},
      {"*", "", true},
      {"*", "anything", true},
      {"m*n", "main", true},
      {"m*n", "mains", false},
      {"*-view", "a-view", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "acb", false},
      {"", "", true},
      {"", "main", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_pattern_matches(c.pattern, c.label), c.matches) << c.pattern << " / " << c.label;
  }
}

}  // namespace
}  // namespace config
