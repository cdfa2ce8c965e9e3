/*
 * Builds the application's fixed context around the given page files. The package version is
 * parsed from the project's version text while compiling, so a malformed version stops the build
 * instead of surfacing at run time. The command check only forwards to the permission data held in
 * the context.
 */
#include "window/config/app_context.h"

#include "window/config/product_identity.h"
#include "window/config/window_icon.h"

namespace config {
namespace {

struct ParsedVersion {
  bool ok = false;
  SemanticVersion version;
};

// "<major>.<minor>.<patch>" in decimal, nothing more.
constexpr ParsedVersion parse_version(std::string_view text) {
  ParsedVersion parsed;
  std::uint64_t* parts[] = {&parsed.version.major, &parsed.version.minor, &parsed.version.patch};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      // Returning {} leaves ok false; e.g. "1.2" fails when the third part finds no '.'.
      if (pos >= text.size() || text[pos] != '.') return {};
      ++pos;
    }
    const std::size_t start = pos;
    std::uint64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
      ++pos;
    }
    // An empty part, or one longer than 18 digits, fails, so an accepted part always fits in 64
    // bits; "1..2" fails on its empty second part.
    if (pos == start || pos - start > 18) return {};
    *parts[i] = value;
  }
  // Text after the patch fails: "1.2.3-beta" reads 1.2.3 but ok stays false.
  parsed.ok = pos == text.size();
  return parsed;
}

constexpr ParsedVersion package_version = parse_version(package_version_text);
static_assert(package_version.ok, "the project version must be <major>.<minor>.<patch>");

}  // namespace

AppContext generated_context(const AssetTable& assets) {
  AppContext context;
  context.product_name = "Pell Settings";
  context.identifier = app_identifier;
  context.security_policy =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; img-src 'self' data:";
  context.frontend_dir = "../page/dist";
  context.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico"};
  context.package = {
      .name = "Pell Settings",
      .version = package_version.version,
      .authors = "",
      .description =
          "Pell's on-demand settings and history window off the Mac: one WebView opened from the tray "
          "and gone when closed.",
      .package_name = "pell-window",
  };
  context.window_icon = load_window_icon();
  context.assets = assets;
  context.permissions = builtin_permissions();
  return context;
}

bool command_allowed(const AppContext& context, std::string_view command, std::string_view window_label,
                     bool local_page) {
  return command_allowed(context.permissions, command, window_label, local_page);
}

}  // namespace config
