/*
 * Wraps an AppContext as the shell::Context the shell receives at start-up. The context is moved
 * into one shared_ptr captured by both callbacks, so it lives as long as any copy of them. Page
 * requests go through the asset table, and command checks first ask whether the permission data
 * knows the name at all.
 */
#include "window/config/shell_context.h"

#include <algorithm>
#include <memory>
#include <string>

namespace config {
namespace {

// Whether the permission data lists the built-in command at all, granted or not.
bool known_command(const Permissions& permissions, std::string_view command) {
  // Without a ':' the colon is npos, so plugin becomes the whole name, and colon + 1 wraps to 0,
  // so name is the whole name too; "settings" then matches no plugin key and the result is false.
  const auto colon = command.find(':');
  const std::string_view plugin = command.substr(0, colon);
  const std::string_view name = command.substr(colon + 1);
  for (const auto& p : permissions.plugins) {
    if (p.key == plugin) return std::ranges::find(p.commands, name) != p.commands.end();
  }
  return false;
}

std::string version_text(const SemanticVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace

std::optional<shell::PageFile> page_file(const AppContext& context, std::string_view path) {
  auto body = lookup_asset(context.assets, path);
  if (!body) return std::nullopt;
  shell::PageFile file{
      .body = std::move(*body), .content_type = std::string(content_type(path)), .security_policy = {}};
  // Only HTML pages get a policy; every other file is served with an empty one.
  if (is_html_path(path))
    file.security_policy = page_security_policy(context.security_policy, context.assets, path);
  return file;
}

shell::Context shell_context(AppContext context) {
  auto kept = std::make_shared<const AppContext>(std::move(context));
  return {
      .program_name = kept->package.package_name,
      .display_name = kept->product_name,
      .app_name = kept->package.name,
      .identifier = kept->identifier,
      .version = version_text(kept->package.version),
      .window_icon = kept->window_icon,
      .page_file = [kept](std::string_view path) { return page_file(*kept, path); },
      .command_access =
          [kept](std::string_view command, std::string_view window_label, bool local_page) {
            // Unknown is checked first, so a program command such as "settings" reports unknown
            // rather than denied.
            if (!known_command(kept->permissions, command)) return shell::CommandAccess::unknown;
            return command_allowed(*kept, command, window_label, local_page) ? shell::CommandAccess::allowed
                                                                             : shell::CommandAccess::denied;
          },
  };
}

}  // namespace config
