// The webview shell: one native window hosting the system webview, the page
// files served under the shell's own origin, an invoke bridge from the page's
// script to named program commands, one managed state value, a setup hook and
// the window event loop. This header is portable; the platform's half lives in
// the <concept>_<platform>.cpp files beside it (on GTK, app_linux.cpp holds the
// app, the builder and the loop), and nothing of the platform's toolkit shows
// here.
//
// Threads: the event loop, the setup hook and every invoke call run on the
// thread that calls App::run (the loop thread). Window handles may be used
// from any thread (see Window).
#pragma once

#include <any>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/answer.h"
#include "shell/context.h"
#include "shell/window.h"

namespace shell {

// A one-shot channel back to the page's promise: resolve() fulfils it with a
// JSON text, reject() rejects it with an error text (a string on the page).
// The first answer counts; later ones are ignored. A responder dropped without
// an answer rejects the promise, so that no page call waits for ever.
class Responder {
 public:
  using Sink = std::function<void(bool ok, std::string text)>;
  Responder() = default;
  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(std::string json_text) { answer(true, std::move(json_text)); }
  void reject(std::string error_text) { answer(false, std::move(error_text)); }
  // A command's answer: its JSON text resolves, its error text rejects.
  void reply(Answer answer);
  bool answered() const { return !sink_; }

 private:
  void answer(bool ok, std::string text);
  Sink sink_;
};

// One call of the page's window.pell.invoke(command, args).
struct Invoke {
  std::string command;  // exactly as the page wrote it
  // The arguments as JSON text; nothing when the page passed raw bytes (an
  // ArrayBuffer or typed array) in place of a JSON value.
  std::optional<std::string> args_json;
  Window window;  // the window whose page made the call
  Responder responder;
  const std::any* managed = nullptr;  // the managed state value

  // The managed state when it is a T, else nullptr.
  template <typename T>
  const T* state() const {
    return managed ? std::any_cast<T>(managed) : nullptr;
  }
};

// Takes a page call. True: the call is the handler's and it has been (or will
// be) answered through its responder. False: the name is not the handler's;
// the responder must be left unanswered, and the shell rejects the call with
// its not-found error.
using InvokeHandler = std::function<bool(Invoke& call)>;

// What a window is created with. Sizes are logical pixels of the inner area.
struct WindowOptions {
  std::string label;
  std::string url;  // relative to the shell's origin, e.g. "settings.html?view=settings"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<std::pair<double, double>> min_size;  // width, height
  bool visible = true;
  bool maximizable = true;
  bool resizable = true;
  bool centered = false;  // on the primary monitor
};

class Runtime;

// The built application. Lives on the loop thread.
class App {
 public:
  explicit App(std::unique_ptr<Runtime> runtime);
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  // Creates a window and its webview, loading options.url from the page files.
  // Loop thread only.
  std::expected<Window, std::string> create_window(const WindowOptions& options);

  // Runs the setup hook once when the loop starts, then the loop until the last
  // window has been closed and destroyed; the process then exits with status 0.
  // A setup error ends the process with status 101 and a message on stderr.
  [[noreturn]] void run();

 private:
  std::unique_ptr<Runtime> runtime_;
};

using SetupHook = std::function<std::expected<void, std::string>(App& app)>;

class Builder {
 public:
  Builder() = default;

  // The one managed state value, handed to every invoke call.
  template <typename T>
  Builder& manage(T value) {
    state_ = std::make_shared<std::any>(std::move(value));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler) {
    handler_ = std::move(handler);
    return *this;
  }
  Builder& setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
  }

  // Starts the platform's toolkit (on the calling thread, which becomes the
  // loop thread) and takes over the context. Fails when the toolkit cannot
  // start, for example without a display.
  std::expected<App, std::string> build(Context context) &&;

 private:
  std::shared_ptr<std::any> state_;
  InvokeHandler handler_;
  SetupHook setup_;
};

}  // namespace shell
