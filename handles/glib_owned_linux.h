// Owners of the handles that GLib hands over, for the shell and the services
// alike.
#pragma once

#include <glib-object.h>

#include "handles/owned.h"

namespace handles {

template <typename T>
using ObjectPtr = Owned<T, g_object_unref>;  // any GObject: widgets, views, streams, JSC values
using BytesPtr = Owned<GBytes, g_bytes_unref>;
using ErrorPtr = Owned<GError, g_error_free>;
using CharsPtr = Owned<gchar, g_free>;  // a text that GLib or GTK allocated

// A second owner of a GObject that someone else holds as well.
template <typename T>
ObjectPtr<T> share_object(T* object) {
  return ObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace handles
