// A hidden window that is mapped while nobody can see it, so that its webview
// paints before the window is first seen: WebKit draws only into a mapped
// window, and a window mapped at the moment it is to be shown shows the plain
// toolkit background until the webview's first frame arrives.
//
// Unseen means fully transparent to a compositing manager, out of the task
// bar and pager, taking no pointer input and no focus on map. Without a
// compositing manager nothing can keep a mapped window out of sight, so such
// a window is left unmapped until it is shown.
//
// Not before its page has committed: a webview drawn while its web process
// has no page yet makes WebKit wait on the loop thread for a frame the
// process cannot give yet (twice 500 ms in WebKitGTK 2.50), and the page's
// load waits with it.
//
// Needed for as long as WebKitGTK paints no frame for a webview in an
// unmapped window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace shell {

// Maps the realized, hidden window unseen; false (and nothing done) when the
// screen has no compositing manager.
bool map_unseen(GtkWindow* window);

// Makes a window mapped by map_unseen seen once its webview has drawn a frame
// of the page as it is now, or after 2 s at the latest (a page too busy
// to draw still gets its window); then calls `revealed`. Loop thread only.
void reveal_when_drawn(GtkWindow* window, WebKitWebView* view, std::function<void()> revealed);

}  // namespace shell
