#pragma once

#include <gdk/gdk.h>

namespace shell {

// A timestamp for a request made on the program's own behalf: the X server's
// current time (window managers refuse the focus for a zero timestamp), or
// GDK_CURRENT_TIME off X11.
guint32 user_time(GdkWindow* window);

}  // namespace shell
