/*
 * Holds the built-in plugins' permission data as constant tables, turns it into the shell's
 * Permissions, and answers whether a "<plugin>:<command>" call may run. Each plugin's command list
 * yields one allow and one deny permission per command. The plugin's default set and the top-level
 * set name which allows are granted. Constexpr functions resolve the default sets into grants and
 * throw on any inconsistency, and static_asserts pin uniqueness and totals, so bad table data
 * stops the build. builtin_permissions copies the tables into owning strings at run time.
 * command_allowed searches the resulting grants and matches window labels with
 * window_pattern_matches.
 */
#include "window/config/permissions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace config {
namespace {

// The permission data is written once here, as constants; every allow and deny
// permission follows from a plugin's command list, and the grants are resolved
// from the default sets at compile time, so a typo in a set fails the build.

using Names = std::span<const std::string_view>;

// The order here fixes the order of the plugin's commands and of its allow/deny pairs in
// builtin_permissions; these sixteen commands count toward the 165 pinned below.
constexpr std::string_view app_commands[] = {
    "name",
    "version",
    "identifier",
    "shell-version",
    "bundle-type",
    "register-listener",
    "remove-listener",
    "supports-multiple-windows",
    "show",
    "hide",
    "exit",
    "set-theme",
    "set-dock-visibility",
    "default-window-icon",
    "fetch-data-store-identifiers",
    "remove-data-store",
};
// Each entry must be "allow-" followed by a name in app_commands, or resolving the grants throws
// during constant evaluation. Only eight of the sixteen commands are listed, so "show" and "exit",
// for example, get no grant.
constexpr std::string_view app_defaults[] = {
    "allow-name",
    "allow-version",
    "allow-identifier",
    "allow-shell-version",
    "allow-bundle-type",
    "allow-register-listener",
    "allow-remove-listener",
    "allow-supports-multiple-windows",
};

constexpr std::string_view event_commands[] = {"listen", "unlisten", "emit", "emit-to"};
constexpr std::string_view event_defaults[] = {"allow-listen", "allow-unlisten", "allow-emit",
                                               "allow-emit-to"};

constexpr std::string_view image_commands[] = {"create", "from-bytes", "from-path", "rgba", "size"};
constexpr std::string_view image_defaults[] = {"allow-create", "allow-from-bytes", "allow-from-path",
                                               "allow-rgba", "allow-size"};

constexpr std::string_view menu_commands[] = {
    "create",
    "create-default",
    "append-items",
    "prepend-items",
    "insert-items",
    "remove-item",
    "remove-item-at",
    "list-items",
    "find-item",
    "popup",
    "set-as-app-menu",
    "set-as-window-menu",
    "set-as-window-list-menu",
    "set-as-help-menu",
    "item-text",
    "set-item-text",
    "is-item-enabled",
    "set-item-enabled",
    "is-item-checked",
    "set-item-checked",
    "set-item-accelerator",
    "set-item-icon",
};
constexpr std::string_view menu_defaults[] = {
    "allow-create",
    "allow-create-default",
    "allow-append-items",
    "allow-prepend-items",
    "allow-insert-items",
    "allow-remove-item",
    "allow-remove-item-at",
    "allow-list-items",
    "allow-find-item",
    "allow-popup",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-set-as-window-list-menu",
    "allow-set-as-help-menu",
    "allow-item-text",
    "allow-set-item-text",
    "allow-is-item-enabled",
    "allow-set-item-enabled",
    "allow-is-item-checked",
    "allow-set-item-checked",
    "allow-set-item-accelerator",
    "allow-set-item-icon",
};

constexpr std::string_view path_commands[] = {
    "resolve-standard-folder", "resolve",   "normalize", "join",
    "directory-name",          "extension", "base-name", "is-absolute"};
constexpr std::string_view path_defaults[] = {
    "allow-resolve-standard-folder", "allow-resolve",   "allow-normalize", "allow-join",
    "allow-directory-name",          "allow-extension", "allow-base-name", "allow-is-absolute",
};

constexpr std::string_view resources_commands[] = {"close"};
constexpr std::string_view resources_defaults[] = {"allow-close"};

constexpr std::string_view tray_commands[] = {
    "create",
    "find",
    "remove",
    "set-icon",
    "set-menu",
    "set-tooltip",
    "set-title",
    "set-visible",
    "set-icon-as-template",
    "set-show-menu-on-left-click",
    "set-temp-folder",
    "set-icon-size",
};
constexpr std::string_view tray_defaults[] = {
    "allow-create",
    "allow-find",
    "allow-remove",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-icon-as-template",
    "allow-set-show-menu-on-left-click",
    "allow-set-temp-folder",
    "allow-set-icon-size",
};

constexpr std::string_view webview_commands[] = {
    "list-webviews",
    "webview-position",
    "webview-size",
    "toggle-devtools",
    "create-webview",
    "create-webview-window",
    "close-webview",
    "show-webview",
    "hide-webview",
    "set-webview-position",
    "set-webview-size",
    "set-webview-focus",
    "set-webview-auto-resize",
    "set-webview-zoom",
    "set-webview-background-color",
    "move-webview-to-window",
    "print",
    "clear-browsing-data",
};
// Only four of the eighteen webview commands are granted; none of the commands that create, move,
// show, hide or close a webview is.
constexpr std::string_view webview_defaults[] = {"allow-list-webviews", "allow-webview-position",
                                                 "allow-webview-size", "allow-toggle-devtools"};

constexpr std::string_view window_commands[] = {
    // Read-only queries about windows and monitors, and the maximize toggle.
    "list-windows",
    "scale-factor",
    "inner-position",
    "outer-position",
    "inner-size",
    "outer-size",
    "is-fullscreen",
    "is-minimized",
    "is-maximized",
    "is-focused",
    "is-decorated",
    "is-resizable",
    "is-maximizable",
    "is-minimizable",
    "is-closable",
    "is-visible",
    "is-enabled",
    "title",
    "theme",
    "is-always-on-top",
    "current-monitor",
    "primary-monitor",
    "available-monitors",
    "monitor-at-point",
    "cursor-position",
    "native-window-handle",
    "native-display-handle",
    "toggle-maximize",
    // Commands that create, show, hide, move, resize, close or change a window.
    "create",
    "show",
    "hide",
    "close",
    "destroy",
    "maximize",
    "unmaximize",
    "minimize",
    "unminimize",
    "set-focus",
    "center",
    "set-position",
    "set-size",
    "set-min-size",
    "set-max-size",
    "set-size-constraints",
    "set-title",
    "set-resizable",
    "set-maximizable",
    "set-minimizable",
    "set-closable",
    "set-decorations",
    "set-shadow",
    "set-effects",
    "set-always-on-top",
    "set-always-on-bottom",
    "set-visible-on-all-workspaces",
    "set-content-protected",
    "set-fullscreen",
    "set-simple-fullscreen",
    "set-skip-taskbar",
    "set-cursor-grab",
    "set-cursor-visible",
    "set-cursor-icon",
    "set-cursor-position",
    "set-ignore-cursor-events",
    "start-dragging",
    "start-resize-dragging",
    "request-user-attention",
    "set-progress-bar",
    "set-badge-count",
    "set-badge-label",
    "set-overlay-icon",
    "set-icon",
    "set-theme",
    "set-title-bar-style",
    "set-background-color",
    "set-enabled",
    "set-focusable",
    "set-prevent-overflow",
    "set-resize-increments",
};
// These are the first 28 entries of window_commands: exactly the read-only queries and
// toggle-maximize. No command after the second group comment in window_commands is granted.
constexpr std::string_view window_defaults[] = {
    "allow-list-windows",    "allow-scale-factor",         "allow-inner-position",
    "allow-outer-position",  "allow-inner-size",           "allow-outer-size",
    "allow-is-fullscreen",   "allow-is-minimized",         "allow-is-maximized",
    "allow-is-focused",      "allow-is-decorated",         "allow-is-resizable",
    "allow-is-maximizable",  "allow-is-minimizable",       "allow-is-closable",
    "allow-is-visible",      "allow-is-enabled",           "allow-title",
    "allow-theme",           "allow-is-always-on-top",     "allow-current-monitor",
    "allow-primary-monitor", "allow-available-monitors",   "allow-monitor-at-point",
    "allow-cursor-position", "allow-native-window-handle", "allow-native-display-handle",
    "allow-toggle-maximize",
};

// One plugin's tables. The spans view the static arrays above, so the struct owns nothing and
// stays usable in constant expressions.
struct PluginData {
  std::string_view key;
  Names commands;
  Names default_set;
};

// In key order.
constexpr std::array<PluginData, 9> plugin_data = {{
    {"app", app_commands, app_defaults},
    {"event", event_commands, event_defaults},
    {"image", image_commands, image_defaults},
    {"menu", menu_commands, menu_defaults},
    {"path", path_commands, path_defaults},
    {"resources", resources_commands, resources_defaults},
    {"tray", tray_commands, tray_defaults},
    {"webview", webview_commands, webview_defaults},
    {"window", window_commands, window_defaults},
}};

// This is the identifier given to every set, and also the suffix that plugin_of_set requires after
// the ':' of each top-level entry.
constexpr std::string_view default_set_name = "default";
// This order, not plugin_data's key order, is the order of resolved_grants: path's eight grants
// come first and tray's twelve come last. Each entry must be "<key>:default" for a key in
// plugin_data.
constexpr std::string_view top_level_default[] = {
    "path:default",  "event:default",     "window:default", "webview:default", "app:default",
    "image:default", "resources:default", "menu:default",   "tray:default",
};

constexpr std::string_view allow_prefix = "allow-";
constexpr std::string_view deny_prefix = "deny-";
// The only window pattern any grant carries. It has no '*', so it matches the label "main" and
// nothing else.
constexpr std::string_view granted_window = "main";

// Throwing makes a bad reference a compile error wherever it is evaluated at compile time.
constexpr const PluginData& plugin_named(std::string_view key) {
  // A linear search over the nine entries. When no key matches, evaluation reaches the throw,
  // which is not allowed in a constant expression.
  for (const PluginData& plugin : plugin_data) {
    if (plugin.key == key) return plugin;
  }
  throw "a set names an unknown plugin";
}

constexpr const PluginData& plugin_of_set(std::string_view qualified_set) {
  // Splits at the first ':'. For "window:default" the colon is at 6, the suffix is "default" and
  // the window plugin is returned; "window" or "window:allow-show" reaches the throw instead.
  const std::size_t colon = qualified_set.find(':');
  if (colon == std::string_view::npos || qualified_set.substr(colon + 1) != default_set_name) {
    throw "the top-level set lists something other than a plugin's default set";
  }
  return plugin_named(qualified_set.substr(0, colon));
}

// Strips "allow-" and looks the rest up among the plugin's commands, so "allow-inner-size" yields
// "inner-size" for the window plugin. The returned view points into the command table, not into
// the permission text.
constexpr std::string_view command_allowed_by(const PluginData& plugin, std::string_view permission) {
  if (!permission.starts_with(allow_prefix))
    throw "a default set lists something other than an allow permission";
  const std::string_view command = permission.substr(allow_prefix.size());
  for (std::string_view known : plugin.commands) {
    if (known == command) return known;
  }
  throw "a default set allows a command its plugin does not have";
}

struct GrantData {
  std::string_view plugin;
  std::string_view command;
};

// Sums the sizes of the default sets named by the top-level set: 8 + 4 + 28 + 4 + 8 + 5 + 1 + 22 +
// 12 = 92, which sizes the grant array.
constexpr std::size_t grant_count() {
  std::size_t count = 0;
  for (std::string_view set : top_level_default) count += plugin_of_set(set).default_set.size();
  return count;
}

// Each allow permission of each listed default set, in the top-level set's order.
constexpr std::array<GrantData, grant_count()> resolve_grants() {
  // Value-initialized because every element must be initialized in a constant expression before
  // the loop fills it; next ends exactly at grant_count().
  std::array<GrantData, grant_count()> grants{};
  std::size_t next = 0;
  for (std::string_view set : top_level_default) {
    const PluginData& plugin = plugin_of_set(set);
    for (std::string_view permission : plugin.default_set) {
      grants[next++] = {plugin.key, command_allowed_by(plugin, permission)};
    }
  }
  return grants;
}

// Declaring this constexpr forces resolve_grants to run during compilation, so every throw along
// the resolution becomes a build error.
constexpr auto resolved_grants = resolve_grants();

constexpr bool commands_are_unique() {
  for (const PluginData& plugin : plugin_data) {
    for (std::size_t i = 0; i < plugin.commands.size(); ++i) {
      // Empty names and names containing ':' are rejected, so every built-in name
      // "<plugin>:<command>" has exactly one ':', the character command_allowed splits on.
      if (plugin.commands[i].empty() || plugin.commands[i].find(':') != std::string_view::npos) return false;
      for (std::size_t j = i + 1; j < plugin.commands.size(); ++j) {
        if (plugin.commands[i] == plugin.commands[j]) return false;
      }
    }
  }
  return true;
}

// Catches a default set that lists the same allow twice, or a top-level set that names one plugin
// twice; either would yield duplicate grants.
constexpr bool grants_are_unique() {
  for (std::size_t i = 0; i < resolved_grants.size(); ++i) {
    for (std::size_t j = i + 1; j < resolved_grants.size(); ++j) {
      if (resolved_grants[i].plugin == resolved_grants[j].plugin &&
          resolved_grants[i].command == resolved_grants[j].command) {
        return false;
      }
    }
  }
  return true;
}

// 16 + 4 + 5 + 22 + 8 + 1 + 12 + 18 + 79 = 165 across the nine plugins, in plugin_data order.
constexpr std::size_t command_count() {
  std::size_t count = 0;
  for (const PluginData& plugin : plugin_data) count += plugin.commands.size();
  return count;
}

static_assert(commands_are_unique());
static_assert(grants_are_unique());
// With the totals pinned, any added or removed command or default entry must also change these
// numbers; the tests check the same 165 and 92.
static_assert(command_count() == 165);
static_assert(resolved_grants.size() == 92);

// Reserves the full length first so the two appends allocate once; ("allow-", "inner-size") gives
// "allow-inner-size".
std::string joined(std::string_view first, std::string_view second) {
  std::string text;
  text.reserve(first.size() + second.size());
  text.append(first).append(second);
  return text;
}

}  // namespace

Permissions builtin_permissions() {
  Permissions permissions;
  for (const PluginData& data : plugin_data) {
    // Plugins come out in plugin_data order, which is the key order the tests expect.
    PluginPermissions& plugin = permissions.plugins.emplace_back();
    plugin.key = data.key;
    for (std::string_view command : data.commands) {
      plugin.commands.emplace_back(command);
      // Allow and deny are pushed as a pair, so the command at index i has its allow permission at
      // 2i and its deny at 2i + 1.
      plugin.permissions.push_back({joined(allow_prefix, command), {std::string(command)}, {}});
      plugin.permissions.push_back({joined(deny_prefix, command), {}, {std::string(command)}});
    }
    plugin.default_set.identifier = default_set_name;
    plugin.default_set.permissions.assign(data.default_set.begin(), data.default_set.end());
  }
  permissions.default_set.identifier = default_set_name;
  permissions.default_set.permissions.assign(std::begin(top_level_default), std::end(top_level_default));
  // Each resolved grant becomes an owning grant for the window "main", with no webviews and
  // local_only set to true; the top-level set's order is kept.
  for (const GrantData& grant : resolved_grants) {
    permissions.grants.push_back(
        {std::string(grant.plugin), std::string(grant.command), {std::string(granted_window)}, {}, true});
  }
  return permissions;
}

// Only the latest '*' is remembered. On a mismatch the pattern restarts just after that star, and
// the label restarts one character further than the last attempt. Tracing "m*n" against "main":
// 'm' matches, '*' sets resume to 1, 'n' fails against 'a' and then 'i', then matches the final
// 'n', so p ends at 3, the pattern's size, and the result is true.
bool window_pattern_matches(std::string_view pattern, std::string_view label) {
  // Greedy '*' matching with one backtrack point: linear enough for short labels.
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars may match nothing, so they are skipped before requiring that the whole pattern
  // was used. For "a*b*c" against "acb" the loop stops at p = 3, the '*' is skipped to 4, and 4 !=
  // 5 gives false.
  return p == pattern.size();
}

// Splits at the first ':' only, so "window:inner-size:x" looks for a command named "inner-size:x"
// and finds none. An empty plugin or command part likewise matches no grant.
bool command_allowed(const Permissions& permissions, std::string_view command, std::string_view window_label,
                     bool local_page) {
  const std::size_t colon = command.find(':');
  // Names without ':' are the program's own commands, and this data never allows them.
  if (colon == std::string_view::npos) return false;
  const std::string_view plugin = command.substr(0, colon);
  const std::string_view name = command.substr(colon + 1);
  // Scans all grants linearly. A grant applies only when the plugin and command match exactly, the
  // page is local or the grant is not local_only, and one of its window patterns matches. Every
  // built-in grant is local_only, so a page that is not the program's own content is refused every
  // command.
  return std::ranges::any_of(permissions.grants, [&](const PermissionGrant& grant) {
    return grant.plugin == plugin && grant.command == name && (local_page || !grant.local_only) &&
           std::ranges::any_of(grant.windows, [&](const std::string& pattern) {
             return window_pattern_matches(pattern, window_label);
           });
  });
}

}  // namespace config
