// Owners of the toolkit's handles: each one is given back (unref, free)
// exactly once, on every path out of the scope that holds it. The shell gives
// back a handle only through these types: GLib's own, and those of WebKit,
// libsoup and cairo on the same owner.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "handles/glib_owned_linux.h"
#include "handles/owned.h"

namespace shell {

using handles::BytesPtr;
using handles::ErrorPtr;
using handles::ObjectPtr;
using handles::share_object;
using HeadersPtr = handles::Owned<SoupMessageHeaders, soup_message_headers_unref>;
using UserScriptPtr = handles::Owned<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyPtr = handles::Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using RegionPtr = handles::Owned<cairo_region_t, cairo_region_destroy>;

}  // namespace shell
