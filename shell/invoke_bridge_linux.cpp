#include "shell/invoke_bridge_linux.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "shell/bridge_script.h"
#include "shell/builtin_commands.h"

namespace shell {
namespace {

constexpr const char* kBridgeName = "pell";

// Ties the calls of one webview to its window and their target; freed with
// the webview's content.
struct PageCalls {
  InvokeTarget target;
  std::shared_ptr<GtkWindowBackend> window;
};

// Texts cross in both directions with their whole length: a C string would end
// at the first U+0000, so that "settings\u0000junk" would be taken for
// "settings" and an error text would arrive cut.
ObjectPtr<JSCValue> whole_string_value(JSCContext* js, const std::string& text) {
  BytesPtr bytes(g_bytes_new(text.data(), text.size()));
  return ObjectPtr<JSCValue>(jsc_value_new_string_from_bytes(js, bytes.get()));
}

std::string whole_string(JSCValue* value) {
  BytesPtr bytes(jsc_value_to_string_as_bytes(value));
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data ? data : "", data ? size : 0);
}

ObjectPtr<JSCValue> property(JSCValue* object, const char* name) {
  return ObjectPtr<JSCValue>(jsc_value_object_get_property(object, name));
}

// Where one call's answer goes; let go once it has been answered.
struct ReplyChannel {
  ScriptReplyPtr reply;
  ObjectPtr<JSCContext> js;
};

// A success is the JSON text as a string; an error is { error: text }, which
// the bridge script turns into a rejection with that text. (Not a rejection
// here: WebKit's reply rejects only with a C string, which would cut the text
// at its first U+0000. Kept while that holds.)
Responder responder_for(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto channel = std::make_shared<ReplyChannel>(ReplyChannel{
      ScriptReplyPtr(webkit_script_message_reply_ref(reply)), share_object(jsc_value_get_context(message))});
  return Responder([channel](bool ok, const std::string& text) {
    JSCContext* js = channel->js.get();
    ObjectPtr<JSCValue> value = whole_string_value(js, text);
    if (!ok) {
      ObjectPtr<JSCValue> error(jsc_value_new_object(js, nullptr, nullptr));
      jsc_value_object_set_property(error.get(), "error", value.get());
      value = std::move(error);
    }
    webkit_script_message_reply_return_value(channel->reply.get(), value.get());
  });
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
  const auto& calls = *static_cast<const PageCalls*>(data);
  const InvokeTarget& target = calls.target;
  Invoke call;
  call.responder = responder_for(message, reply);
  call.window = Window(calls.window);
  call.managed = target.managed;

  ObjectPtr<JSCValue> command = jsc_value_is_object(message) ? property(message, "command") : nullptr;
  if (!command || !jsc_value_is_string(command.get())) {
    call.responder.reject("a page call must name its command");
    return TRUE;
  }
  call.command = whole_string(command.get());

  ObjectPtr<JSCValue> raw = property(message, "raw");
  if (jsc_value_is_boolean(raw.get()) && jsc_value_to_boolean(raw.get())) {
    call.args_json = std::nullopt;
  } else {
    ObjectPtr<JSCValue> args = property(message, "args");
    call.args_json = jsc_value_is_string(args.get()) ? whole_string(args.get()) : std::string("null");
  }

  // An exception must not unwind into WebKit's C frames (that ends the
  // process); a command that throws is answered with its text instead.
  try {
    if (is_builtin_command(call.command)) {
      GtkWindowBackend* window = calls.window.get();
      call.responder.reply(run_builtin(*target.context, call.command, window->label(),
                                       window->shows_own_content(),
                                       [window](std::string_view name) { return window->query(name); }));
      return TRUE;
    }
    if (!*target.handler || !(*target.handler)(call)) {
      if (!call.responder.answered()) call.responder.reject("command " + call.command + " not found");
    }
  } catch (const std::exception& error) {
    call.responder.reject(error.what());
  } catch (...) {
    call.responder.reject("command " + call.command + " failed");
  }
  return TRUE;
}

}  // namespace

ObjectPtr<WebKitUserContentManager> bridged_content() {
  ObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  UserScriptPtr bridge(webkit_user_script_new(reinterpret_cast<const char*>(kBridgeScript),
                                              WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content.get(), bridge.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeName, nullptr);
  return content;
}

void start_script_engine_when_idle() {
  // Below WebKit's own work on the loop, the launch of its web process first.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        // The engine's start is once per process; the context is not needed.
        ObjectPtr<JSCContext> started(jsc_context_new());
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

void take_page_calls(WebKitUserContentManager* content, InvokeTarget target,
                     std::shared_ptr<GtkWindowBackend> window) {
  g_signal_connect_data(
      content, (std::string("script-message-with-reply-received::") + kBridgeName).c_str(),
      G_CALLBACK(on_invoke), new PageCalls{target, std::move(window)},
      [](gpointer data, GClosure*) { delete static_cast<PageCalls*>(data); }, GConnectFlags{});
}

}  // namespace shell
