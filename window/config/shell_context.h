// The application context in the shell's terms: what the shell is handed at
// start-up to serve the page files and answer the built-in commands.
#pragma once

#include "shell/context.h"
#include "window/config/app_context.h"

namespace config {

// The shell's context over `context`, which it keeps.
shell::Context shell_context(AppContext context);

// The answer to a request for `path` from the context's page files: the file,
// its type and, for a page, its security policy; nothing when there is no such file.
std::optional<shell::PageFile> page_file(const AppContext& context, std::string_view path);

}  // namespace config
