// The fixed description of the application handed to the shell at start-up:
// identity, page protection, icons, page files and permission data. Settled when
// the program is built; nothing in it is read from disk or changed at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/config/asset_table.h"
#include "window/config/permissions.h"

namespace config {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // No pre-release and no build part.
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// A window declared by the configuration; this program declares none (its one
// window is created in code).
struct WindowConfig {
  std::string label;
  std::string url;
};

struct AppContext {
  std::string product_name;
  std::string identifier;                 // the product site's domain reversed, then ".window"
  std::string security_policy;            // without script-src; the shell adds it per page
  std::string frontend_dir;               // where the page was taken from, relative to window/
  std::vector<std::string> bundle_icons;  // relative to window/; packaging only
  std::vector<WindowConfig> windows;      // empty
  PackageInfo package;
  std::optional<std::vector<std::uint8_t>> window_icon;  // PNG file bytes; absent when it cannot be loaded
  AssetTable assets;
  Permissions permissions;
};

// Builds the whole context around the given page files.
AppContext generated_context(const AssetTable& assets);

// `command_allowed` over the context's permission data.
bool command_allowed(const AppContext& context, std::string_view command, std::string_view window_label,
                     bool local_page);

}  // namespace config
