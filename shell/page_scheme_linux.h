// The shell's own origin, pell://localhost: the page files served under the
// custom scheme "pell", and the navigation policy that keeps a webview there.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/context.h"

namespace shell {

// Whether `uri` lies inside the shell's own origin; false for nullptr.
bool is_own_uri(const char* uri);

// The address of `url`, relative to the shell's origin.
std::string own_uri(std::string_view url);

// Serves the context's page files under the scheme. WebKit delivers the
// requests on the loop thread; `context` outlives the web context.
void serve_page_files(WebKitWebContext* web_context, const Context& context);

// Keeps the view on the shell's own pages: any other navigation and every new
// window is refused.
void keep_on_own_pages(WebKitWebView* view);

}  // namespace shell
