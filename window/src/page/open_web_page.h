// Opening a web address in the user's default browser.
#pragma once

#include <string_view>

namespace window {

// Hands the address to the desktop's opener as its one argument, without a
// shell and without waiting for it; nothing of it is left behind (no zombie).
// Cannot fail as far as the caller is concerned: an opener that cannot be
// started opens nothing.
void open_web_page(std::string_view address);

}  // namespace window
