// A small program on the shell for its end-to-end tests. It opens one window
// on a test page (the first argument names the page and the variant); the page
// sends what it saw through the command `report`, which this program prints on
// stdout before it closes the window.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/json.h"
#include "shell/shell.h"
#include "window/config/app_context.h"
#include "window/config/shell_context.h"

namespace config {
AssetTable probe_page_assets();
}

namespace {

// The string under the key `text` of the call's arguments; empty when there is none.
std::string text_argument(const shell::Invoke& call) {
  const std::string args = call.args_json.value_or("");
  json::Reader reader(args);
  if (reader.begin_object() && reader.next_key().value_or("") == "text") return reader.string().value_or("");
  return {};
}

// The probe's commands; false for any other command.
bool answer_probe_call(shell::Invoke& call) {
  if (call.command == "report") {
    // The page sends its report as one JSON text, keeping its key order.
    std::printf("%s\n", text_argument(call).c_str());
    std::fflush(stdout);
    call.responder.resolve("null");
    (void)call.window.close();
  } else if (call.command == "echo") {
    if (call.args_json) {
      call.responder.resolve(*call.args_json);
    } else {
      call.responder.resolve("\"raw data\"");
    }
  } else if (call.command == "state") {
    std::string text;
    json::append_string(text, call.state<std::string>() ? *call.state<std::string>() : "none");
    call.responder.resolve(text);
  } else if (call.command == "fail") {
    call.responder.reject("it failed");
  } else if (call.command == "reject") {
    call.responder.reject(text_argument(call));
  } else if (call.command == "throws") {
    throw std::runtime_error("it threw");
  } else if (call.command == "silent") {
    // Dropped without an answer.
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "bridge";
  config::AppContext context = config::generated_context(config::probe_page_assets());
  // The generated table allows the page's inline scripts by hash; without it
  // the policy must refuse them.
  if (mode == "csp-unhashed") context.assets.inline_sources["/csp.html"].clear();

  shell::Builder builder;
  builder.manage(std::string("probe state"));
  builder.invoke_handler(answer_probe_call);
  builder.setup([mode](shell::App& app) -> std::expected<void, std::string> {
    if (mode == "setup-fails") return std::unexpected(std::string("no window today"));
    shell::WindowOptions options;
    options.label = mode == "other-label" ? "other" : "main";
    options.url = mode.starts_with("csp") ? "csp.html" : "bridge.html?view=probe&x=1";
    options.title = "Probe";
    options.width = 400;
    options.height = 300;
    options.maximizable = false;
    options.visible = mode != "hidden";
    auto window = app.create_window(options);
    if (!window) return std::unexpected(window.error());
    return {};
  });
  auto app = std::move(builder).build(config::shell_context(std::move(context)));
  if (!app) {
    std::fprintf(stderr, "shell-probe: %s\n", app.error().c_str());
    return 101;
  }
  app->run();
}
