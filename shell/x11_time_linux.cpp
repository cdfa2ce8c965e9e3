// Kept apart: the X11 headers define macros (Status, True, False, None) that
// clash with ordinary names elsewhere.
#include <gdk/gdkx.h>

#include "shell/x11_time_linux.h"

namespace shell {

guint32 user_time(GdkWindow* window) {
  if (window && GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
  return GDK_CURRENT_TIME;
}

}  // namespace shell
