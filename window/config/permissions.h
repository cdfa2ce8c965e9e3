// The shell's permission data for its built-in command plugins, and the grants
// that follow from the default sets. A built-in command is named
// "<plugin>:<command>" (e.g. "window:inner-size"); the program's own commands
// have no ':' and no entry here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace config {

// Allows or denies the commands it lists; identifier "allow-<command>" or
// "deny-<command>" within its plugin.
struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
};

// A named list of permissions. Inside a plugin the entries are that plugin's
// permission identifiers ("allow-listen"); in the top-level set they are plugin
// sets, qualified by plugin ("event:default").
struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;
};

struct PluginPermissions {
  std::string key;                      // "window", "app", ...
  std::vector<std::string> commands;    // every command of the plugin
  std::vector<Permission> permissions;  // one allow and one deny per command
  PermissionSet default_set;            // identifier "default"
};

// One resolved grant: the command may be called from a window whose label
// matches one of `windows` ('*' matches any run of characters).
struct PermissionGrant {
  std::string plugin;
  std::string command;
  std::vector<std::string> windows;   // {"main"}
  std::vector<std::string> webviews;  // none
  bool local_only = true;             // only while the window shows the program's own content
  // No grant carries a scope.
};

struct Permissions {
  std::vector<PluginPermissions> plugins;  // in key order
  PermissionSet default_set;               // identifier "default", lists "<plugin>:default"
  std::vector<PermissionGrant> grants;     // resolved from `default_set` when the program is built
};

// The permission data of the nine built-in plugins, with their resolved grants.
Permissions builtin_permissions();

// Whether the built-in command "<plugin>:<command>" may be called from the
// window `window_label`; `local_page` tells whether the window shows the
// program's own content. False for any name not granted, including names
// without ':' (the program's own commands are not subject to this data).
bool command_allowed(const Permissions& permissions, std::string_view command, std::string_view window_label,
                     bool local_page);

// Whether a window-label pattern matches a label; '*' matches any run of characters.
bool window_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace config
