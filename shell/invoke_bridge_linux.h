// The invoke bridge on WebKitGTK: the script that gives the page
// window.pell.invoke, and the message handler that takes its calls on the loop
// thread and answers each one through its responder.
#pragma once

#include <webkit2/webkit2.h>

#include <any>
#include <memory>

#include "shell/context.h"
#include "shell/glib_handle_linux.h"
#include "shell/shell.h"
#include "shell/window_backend_linux.h"

namespace shell {

// What the page's calls reach: the shell's built-in commands, then the
// program's handler. Everything here outlives the webviews.
struct InvokeTarget {
  const Context* context;
  const std::any* managed;  // the managed state value, or nullptr
  const InvokeHandler* handler;
};

// The content of a new webview: the bridge script in its top frame before any
// page script runs, and the message handler it calls.
ObjectPtr<WebKitUserContentManager> bridged_content();

// Starts JavaScriptCore in this process once the loop has nothing else to do:
// WebKit needs it to hand a page's first call over as a JavaScript value, and
// started while the web process starts, that call finds it ready.
void start_script_engine_when_idle();

// Delivers the calls that arrive on `content`, the webview's of `window`, to
// `target`, for as long as the content lives.
void take_page_calls(WebKitUserContentManager* content, InvokeTarget target,
                     std::shared_ptr<GtkWindowBackend> window);

}  // namespace shell
