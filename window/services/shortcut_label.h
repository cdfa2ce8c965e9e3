// The short English name of the dictation shortcut, as the views show it.
#pragma once

#include <string>

#include "window/services/settings.h"

namespace services {

// "Fn" for kind "fn"; for kind "modifier" the name of a known key code
// ("Right Alt", ...); otherwise "Key <code>". modifiers play no part.
std::string shortcut_label(const ShortcutConfig& shortcut);

}  // namespace services
