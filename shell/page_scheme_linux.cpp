/*
 * Serves the context's page files under the custom scheme and refuses navigation away from the
 * shell's origin. WebKit routes each request to serve, which checks the full URI against the
 * origin prefix and looks the path up through the context's page_file callback. respond then turns
 * the body into a memory stream carrying its status, content type and optional security policy. A
 * missing file becomes a plain-text 404. decide_policy, attached to each view by
 * keep_on_own_pages, lets only own-origin navigations through and refuses every new window.
 */
#include "shell/page_scheme_linux.h"

#include <optional>
#include <utility>

#include "shell/glib_handle_linux.h"

namespace shell {
namespace {

constexpr const char* kScheme = "pell";
constexpr std::string_view kOriginPrefix = "pell://localhost/";

void respond(WebKitURISchemeRequest* request, guint status, const char* reason, std::string body,
             std::string_view content_type, const std::optional<std::string>& security_policy) {
  // The body moves to the heap and its GBytes frees it, so the data stays alive for as long as the
  // stream is read.
  auto* text = new std::string(std::move(body));
  BytesPtr bytes(g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, text));
  ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  ObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // The type goes into the headers as well, where the page's fetch() reads it.
  HeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Content-Type", type.c_str());
  if (security_policy)
    soup_message_headers_append(headers.get(), "Content-Security-Policy", security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const Context*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<PageFile> file;
  if (is_own_uri(webkit_uri_scheme_request_get_uri(request)) && path && context.page_file) {
    file = context.page_file(path);
  }
  if (!file) {
    respond(request, 404, "Not Found", "not found", "text/plain", std::nullopt);
    return;
  }
  respond(request, 200, "OK", std::move(file->body), file->content_type, file->security_policy);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      // Every navigation is checked, the first load included; a URI built by own_uri passes, while
      // links or redirects elsewhere are dropped.
      if (is_own_uri(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Other decision types, such as responses, are left to WebKit's default handling by returning
    // FALSE.
    default:
      return FALSE;
  }
}

}  // namespace

bool is_own_uri(const char* uri) {
  return uri && std::string_view(uri).starts_with(kOriginPrefix);
}

std::string own_uri(std::string_view url) {
  return std::string(kOriginPrefix) + std::string(url);
}

void serve_page_files(WebKitWebContext* web_context, const Context& context) {
  webkit_web_context_register_uri_scheme(web_context, kScheme, serve, const_cast<Context*>(&context),
                                         nullptr);
}

void keep_on_own_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace shell
