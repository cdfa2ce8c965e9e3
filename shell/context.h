// What the shell needs of the program it runs, handed over once at start-up:
// the names it shows, the window icon, the page files it serves and the
// permission data of its built-in commands. The program fills it; the shell
// knows nothing else of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One page file as the shell answers a request for it.
struct PageFile {
  std::string body;
  std::string content_type;                    // MIME type, e.g. "text/html"
  std::optional<std::string> security_policy;  // the Content-Security-Policy header; pages only
};

// What the permission data says of a built-in command for one window.
enum class CommandAccess { unknown, denied, allowed };

struct Context {
  std::string program_name;  // the process's name, e.g. "pell-window"
  std::string display_name;  // the application's name as the desktop shows it
  // The answers of "app:name", "app:identifier" and "app:version".
  std::string app_name;
  std::string identifier;
  std::string version;
  std::optional<std::vector<std::uint8_t>> window_icon;  // PNG file bytes; none when it cannot be loaded
  // The page file at a request path ("/settings.html"); nothing when there is none.
  std::function<std::optional<PageFile>(std::string_view path)> page_file;
  // The built-in command "<plugin>:<command>" called from the window
  // `window_label`; `local_page` tells whether that window shows the shell's
  // own content. Unknown for a name the permission data does not list.
  std::function<CommandAccess(std::string_view command, std::string_view window_label, bool local_page)>
      command_access;
};

}  // namespace shell
