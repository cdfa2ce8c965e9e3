// Owners of the toolkit's handles: each one is given back (unref, free)
// exactly once, on every path out of the scope that holds it. The shell gives
// back a handle only through these types.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace shell {

// Gives a handle back through `give_back`, the toolkit's function for it.
template <auto give_back>
struct GiveBack {
  template <typename T>
  void operator()(T* handle) const noexcept {
    give_back(handle);
  }
};

template <typename T, auto give_back>
using Handle = std::unique_ptr<T, GiveBack<give_back>>;

template <typename T>
using ObjectPtr = Handle<T, g_object_unref>;  // any GObject: widgets, views, streams, JSC values
using BytesPtr = Handle<GBytes, g_bytes_unref>;
using ErrorPtr = Handle<GError, g_error_free>;
using HeadersPtr = Handle<SoupMessageHeaders, soup_message_headers_unref>;
using UserScriptPtr = Handle<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyPtr = Handle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using RegionPtr = Handle<cairo_region_t, cairo_region_destroy>;

// A second owner of a GObject that someone else holds as well.
template <typename T>
ObjectPtr<T> share_object(T* object) {
  return ObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace shell
