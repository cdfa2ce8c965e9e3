// The shell's built-in commands ("<plugin>:<command>"): the permission check of
// the context for the calling window, then the answer. The shell carries only
// the read-only queries about the application, the window and the monitors;
// every other granted command is answered as not available.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/answer.h"
#include "shell/context.h"

namespace shell {

// Answers a window or monitor query from the platform, or nothing when the
// platform does not carry that command.
using PlatformQuery = std::function<std::optional<Answer>(std::string_view command)>;

// Whether `command` names a built-in command: it contains ':'. The program's
// own commands have no ':'.
bool is_builtin_command(std::string_view command);

// Runs a built-in command called from the window `window_label`; `local_page`
// tells whether that window shows the shell's own content.
Answer run_builtin(const Context& context, std::string_view command, std::string_view window_label,
                   bool local_page, const PlatformQuery& platform);

}  // namespace shell
