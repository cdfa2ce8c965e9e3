/*
 * Decides whether a page call is a built-in command from the ':' in its name, then runs it. The
 * context's access check comes first, so a name it does not list, or refuses for this window,
 * never reaches an answer. The app queries are answered from the context as JSON strings. Any
 * other name goes to the platform query, and a not-available error follows when that has nothing.
 */
#include "shell/builtin_commands.h"

#include <string>

#include "json/json.h"

namespace shell {
namespace {

// Quotes and escapes the text as a JSON string literal, so the page's parse of the answer yields a
// string.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

}  // namespace

bool is_builtin_command(std::string_view command) {
  return command.find(':') != std::string_view::npos;
}

Answer run_builtin(const Context& context, std::string_view command, std::string_view window_label,
                   bool local_page, const PlatformQuery& platform) {
  const CommandAccess access = context.command_access
                                   ? context.command_access(command, window_label, local_page)
                                   : CommandAccess::unknown;
  // A context without a command_access function treats every name as unknown.
  if (access == CommandAccess::unknown) return std::unexpected("unknown command " + std::string(command));
  if (access == CommandAccess::denied) {
    return std::unexpected(std::string(command) + " not allowed on window \"" + std::string(window_label) +
                           '"' + (local_page ? "" : " showing remote content"));
  }
  if (command == "app:name") return json_string(context.app_name);
  if (command == "app:identifier") return json_string(context.identifier);
  if (command == "app:version") return json_string(context.version);
  if (platform) {
    if (auto answer = platform(command)) return std::move(*answer);
  }
  return std::unexpected(std::string(command) + " is not available in this shell");
}

}  // namespace shell
