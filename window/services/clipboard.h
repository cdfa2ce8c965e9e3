// Putting a text on the system clipboard.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace services {

// Replaces the whole clipboard with `text`, unchanged (line feeds stay line
// feeds, nothing is trimmed); the clipboard is never read. One attempt. The
// error is "<message> (os error <code>)", or a plain message where the
// platform gives no code. On Linux this needs GTK initialised on a display and
// must run on the GTK main thread. It returns at once: the text is served for
// as long as this process owns the clipboard, and offered to a clipboard
// manager, which may keep it afterwards, when gtk_main() ends.
std::expected<void, std::string> copy_to_clipboard(std::string_view text);

}  // namespace services
