#include "shell/builtin_commands.h"

#include <algorithm>
#include <string>

#include "json/json.h"
#include "window/config/app_context.h"

namespace shell {
namespace {

// Whether the permission data knows the command at all, granted or not.
bool known_command(const config::AppContext& context, std::string_view command) {
  const auto colon = command.find(':');
  const std::string_view plugin = command.substr(0, colon);
  const std::string_view name = command.substr(colon + 1);
  for (const auto& p : context.permissions.plugins) {
    if (p.key == plugin) return std::ranges::find(p.commands, name) != p.commands.end();
  }
  return false;
}

std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

}  // namespace

Answer run_builtin(const config::AppContext& context, std::string_view command, std::string_view window_label,
                   bool local_page, const PlatformQuery& platform) {
  if (!known_command(context, command)) return std::unexpected("unknown command " + std::string(command));
  if (!config::command_allowed(context, command, window_label, local_page)) {
    return std::unexpected(std::string(command) + " not allowed on window \"" + std::string(window_label) +
                           '"' + (local_page ? "" : " showing remote content"));
  }
  if (command == "app:name") return json_string(context.package.name);
  if (command == "app:identifier") return json_string(context.identifier);
  if (command == "app:version") {
    const auto& v = context.package.version;
    return json_string(std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                       std::to_string(v.patch));
  }
  if (platform) {
    if (auto answer = platform(command)) return std::move(*answer);
  }
  return std::unexpected(std::string(command) + " is not available in this shell");
}

}  // namespace shell
