// The built page and the real page commands over HTTP, for browser tests.
//
//   pell-page-harness --data FOLDER [--language CODE] [--port N]
//
// FOLDER is the data folder (settings.json, pell.port, History.sqlite). Once it
// listens, the program writes its origin ("http://127.0.0.1:<port>") and a line
// feed to its standard output. It answers:
//   GET <asset path>   the file from the page's asset table, HTML with the
//                      program's content security policy
//   POST /invoke       {"command": ..., "args": {...}} through the program's
//                      dispatcher and page commands; answers {"ok":true,"json":
//                      <the answer's JSON text>} or {"ok":false,"error":<text>}
//   GET /harness/clipboard   {"text": <last text copied> or null}
//   GET /harness/window      {"operations": [...]} asked of the page's window
//   GET /harness/opened      [<web addresses the program would have opened>]
// SIGTERM or SIGINT ends it with status 0.
#include <any>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "shell/shell.h"
#include "window/config/app_context.h"
#include "window/config/asset_table.h"
#include "window/config/shell_context.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/system_page_services.h"
#include "window/tests/harness/http_server.h"
#include "words/src/lib/language.h"
#include "words/src/lib/words.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void on_signal(int) {
  stop_requested = 1;
}

// Stands in for the window the page lives in: there is no window here, only a
// browser tab, so every operation succeeds and is recorded for the tests.
class HarnessWindow final : public shell::WindowBackend {
 public:
  const std::string& label() const override { return label_; }
  shell::Status center() override { return record("center"); }
  shell::Status show() override { return record("show"); }
  shell::Status set_focus() override { return record("focus"); }
  shell::Status close() override { return record("close"); }
  const std::vector<std::string>& operations() const { return operations_; }

 private:
  shell::Status record(const char* what) {
    operations_.push_back(what);
    return {};
  }
  std::string label_ = "main";
  std::vector<std::string> operations_;
};

// What the system's services would have done outside this process.
struct Recorded {
  std::optional<std::string> clipboard;
  std::vector<std::string> opened;
};

struct Options {
  std::filesystem::path data;
  std::optional<std::string> language;
  std::uint16_t port = 0;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--data") {
      options.data = argv[i + 1];
    } else if (name == "--language") {
      options.language = argv[i + 1];
    } else if (name == "--port") {
      options.port = static_cast<std::uint16_t>(std::atoi(argv[i + 1]));
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.data.empty()) return std::nullopt;
  return options;
}

window::testing::HttpResponse json_response(std::string body) {
  return {.status = 200, .content_type = "application/json", .headers = {}, .body = std::move(body)};
}

window::testing::HttpResponse error_response(int status, std::string text) {
  return {.status = status, .content_type = "text/plain", .headers = {}, .body = std::move(text)};
}

struct InvokeRequest {
  std::string command;
  std::string args_json = "null";
};

json::Result<InvokeRequest> read_invoke(std::string_view body) {
  json::Reader reader(body);
  InvokeRequest request;
  bool named = false;
  if (auto begun = reader.begin_object(); !begun) return std::unexpected(begun.error());
  while (true) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(key.error());
    if (!*key) break;
    if (**key == "command") {
      auto command = reader.string();
      if (!command) return std::unexpected(command.error());
      request.command = std::move(*command);
      named = true;
    } else {
      const std::size_t start = reader.offset();
      if (auto skipped = reader.skip(); !skipped) return std::unexpected(skipped.error());
      if (**key == "args") request.args_json = std::string(body.substr(start, reader.offset() - start));
    }
  }
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  if (!named) return std::unexpected(std::string("the request names no command"));
  return request;
}

// POST /invoke: the call through the program's dispatcher and page commands.
window::testing::HttpResponse answer_invoke(std::string_view body, const window::PageCommands& commands,
                                            const std::shared_ptr<HarnessWindow>& page_window,
                                            const std::any& managed) {
  auto request = read_invoke(body);
  if (!request) return error_response(400, "invalid invoke request: " + request.error());
  std::optional<std::pair<bool, std::string>> answer;
  {
    shell::Invoke call;
    call.command = request->command;
    call.args_json = request->args_json;
    call.window = shell::Window(page_window);
    call.managed = &managed;
    call.responder =
        shell::Responder([&answer](bool ok, std::string text) { answer.emplace(ok, std::move(text)); });
    if (!window::dispatch_invoke(call, commands) && !call.responder.answered()) {
      call.responder.reject("command " + call.command + " not found");
    }
  }  // a call left unanswered is rejected when its responder goes
  json::Writer out;
  out.begin_object();
  if (answer && answer->first) {
    out.key("ok").boolean(true).key("json").string(answer->second);
  } else {
    out.key("ok").boolean(false).key("error").string(answer ? answer->second : "no answer");
  }
  out.end_object();
  return json_response(out.take());
}

// GET /harness/...: what the page asked of the world outside; nullopt for any other path.
std::optional<window::testing::HttpResponse> harness_state(std::string_view path, const Recorded& recorded,
                                                           const HarnessWindow& page_window) {
  json::Writer out;
  if (path == "/harness/clipboard") {
    out.begin_object().key("text").string_or_null(recorded.clipboard).end_object();
  } else if (path == "/harness/window") {
    out.begin_object().key("operations").begin_array();
    for (const auto& operation : page_window.operations()) out.string(operation);
    out.end_array().end_object();
  } else if (path == "/harness/opened") {
    out.begin_array();
    for (const auto& address : recorded.opened) out.string(address);
    out.end_array();
  } else {
    return std::nullopt;
  }
  return json_response(out.take());
}

// GET of anything else: the file from the page's asset table.
window::testing::HttpResponse page_file_response(const config::AppContext& context, std::string_view path) {
  auto file = config::page_file(context, path);
  if (!file) return error_response(404, "not found");
  window::testing::HttpResponse response{.status = 200,
                                         .content_type = std::move(file->content_type),
                                         .headers = {},
                                         .body = std::move(file->body)};
  if (file->security_policy) response.headers.emplace_back("Content-Security-Policy", *file->security_policy);
  return response;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs("usage: pell-page-harness --data FOLDER [--language CODE] [--port N]\n", stderr);
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;  // no SA_RESTART: poll() returns on the signal
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const std::string language = options->language.value_or(std::string(words::detect_language()));
  const std::any managed = window::AppState{
      .dirs = {.history_dir = options->data,
               .settings_dir = options->data,
               .log_dir = options->data / "Logs",
               .port_dir = options->data},
      .ui_words = words::load_words("pell", language),
  };
  const config::AppContext context = config::generated_context(config::embedded_assets());

  // The real command bodies over the system's core link, capture devices and
  // clock; the clipboard and the browser are recorded instead, since they would
  // reach outside the test.
  Recorded recorded;
  window::PageServices services = window::system_page_services();
  services.copy_to_clipboard = [&recorded](std::string_view text) -> std::expected<void, std::string> {
    recorded.clipboard = std::string(text);
    return {};
  };
  services.open_web_page = [&recorded](std::string_view address) { recorded.opened.emplace_back(address); };
  // `ready` belongs to a real window's first showing, which a browser tab has
  // not got: answered with null, as the program does once the window is shown.
  const window::PageCommands commands = window::page_command_bodies(
      std::move(services), [](const shell::Window&) { return window::null_answer(); });
  auto page_window = std::make_shared<HarnessWindow>();

  auto handle = [&](const window::testing::HttpRequest& request) -> window::testing::HttpResponse {
    if (request.path == "/invoke") {
      if (request.method != "POST") return error_response(405, "POST only");
      return answer_invoke(request.body, commands, page_window, managed);
    }
    if (request.method != "GET") return error_response(405, "GET only");
    if (auto state = harness_state(request.path, recorded, *page_window)) return std::move(*state);
    return page_file_response(context, request.path);
  };

  auto server = window::testing::HttpServer::listen(options->port);
  if (!server) {
    std::fprintf(stderr, "pell-page-harness: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("http://127.0.0.1:%u\n", static_cast<unsigned>(server->port()));
  std::fflush(stdout);
  server->serve(handle, stop_requested);
  return 0;
}
