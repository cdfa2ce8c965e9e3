/*
 * Runs start-up in a fixed order. First a write past the file-size limit is made to fail as an
 * error. Then the start view, the data folders and the interface words are chosen from the
 * arguments and the environment. The shell builder is then given the app state, the page-command
 * dispatcher and the window setup. The generated application context is built on a separate thread
 * with an 8 MiB stack, and that thread is joined before the builder builds and runs the app. Each
 * start-up failure is reported on stderr and answered with kStartFailed.
 */
#include "window/src/main/app_main.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "window/config/app_context.h"
#include "window/config/shell_context.h"
#include "window/src/main/file_size_limit.h"
#include "window/src/main/first_show.h"
#include "window/src/main/joined_thread.h"
#include "window/src/main/page_commands.h"
#include "window/src/main/start_view.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"

namespace window {
namespace {

// The one exit status for every start-up failure, both returned from app_main and passed to _Exit
// from the context thread.
constexpr int kStartFailed = 101;
// 8 * 1024 * 1024 = 8388608 bytes of stack for the thread that builds the generated context.
constexpr std::size_t kContextStack = std::size_t{8} * 1024 * 1024;

}  // namespace

int app_main(int argc, char** argv, config::AssetTable (*page_assets)()) {
  // A save past the file-size limit then answers its error like any other.
  treat_file_size_limit_as_error();
  const std::vector<std::string> args(argv, argv + argc);
  const StartView view = choose_start_view(args);
  services::AppDirs dirs = services::app_dirs("Pell");
  words::Words ui_words = words::load_words("pell", words::detect_language());

  shell::Builder builder;
  builder.manage(AppState{std::move(dirs), std::move(ui_words)});
  builder.invoke_handler(
      [commands = page_commands()](shell::Invoke& call) { return dispatch_invoke(call, commands); });
  builder.setup([view](shell::App& app) { return setup_window(app, view); });

  std::optional<config::AppContext> context;
  // `context` can be captured by reference because run_on_joined_thread joins before it returns,
  // so the thread's write is done before *context is read below.
  auto joined = run_on_joined_thread("app-context", kContextStack, [&context, page_assets] {
    try {
      context = config::generated_context(page_assets());
    } catch (...) {
      std::fputs("creating the generated application context failed\n", stderr);
      std::fflush(stderr);
      // _Exit ends the process at once with the start-failure status, so no exception leaves the
      // thread body and `context` is never left empty on the success path.
      std::_Exit(kStartFailed);
    }
  });
  if (!joined) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", joined.error().c_str());
    return kStartFailed;
  }

  // A successful join means the job either filled `context` or ended the process, so dereferencing
  // it here always finds a value.
  auto app = std::move(builder).build(config::shell_context(std::move(*context)));
  if (!app) {
    std::fprintf(stderr, "pell-window runs: %s\n", app.error().c_str());
    return kStartFailed;
  }
  app->run();
}

}  // namespace window
