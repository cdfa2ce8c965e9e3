#include <glib.h>

#include <string>

#include "handles/glib_owned_linux.h"
#include "window/src/page/open_web_page.h"

namespace window {

void open_web_page(std::string_view address) {
  std::string owned(address);
  char program[] = "xdg-open";
  char* argv[] = {program, owned.data(), nullptr};
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the opener through an
  // intermediate child that it reaps at once, so the opener belongs to init
  // and no SIGCHLD handling or waiting thread is needed here.
  GError* error = nullptr;
  g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error);
  const handles::ErrorPtr not_started(error);  // an opener that cannot start opens nothing
}

}  // namespace window
