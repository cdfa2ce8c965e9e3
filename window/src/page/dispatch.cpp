#include "window/src/page/dispatch.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "json/json.h"

namespace window {
namespace {

using Input = std::expected<void, std::string>;

std::string_view kind_name(json::Kind kind) {
  switch (kind) {
    case json::Kind::Object:
      return "an object";
    case json::Kind::Array:
      return "an array";
    case json::Kind::String:
      return "a string";
    case json::Kind::Number:
      return "a number";
    case json::Kind::True:
    case json::Kind::False:
      return "a boolean";
    case json::Kind::Null:
      return "null";
    case json::Kind::Invalid:
      break;
  }
  return "invalid JSON";
}

// What a command can take from a call: the managed state, the calling window,
// a string or an integer argument under its key.
struct StateInput {};
struct WindowInput {};
struct StringInput {
  std::string_view key;
};
struct IntegerInput {
  std::string_view key;
};

// Obtains a command's inputs from one call, each as its value or the error
// text that the call is answered with.
class Inputs {
 public:
  explicit Inputs(shell::Invoke& call) : call_(call) {}

  std::expected<std::reference_wrapper<const AppState>, std::string> obtain(StateInput) const {
    if (const AppState* state = call_.state<AppState>()) return std::cref(*state);
    return std::unexpected("state not managed for command " + call_.command);
  }

  std::expected<shell::Window, std::string> obtain(WindowInput) const {
    if (call_.window) return call_.window;
    return std::unexpected("the calling window of command " + call_.command + " is not available");
  }

  std::expected<std::string, std::string> obtain(StringInput input) const {
    const std::string_view key = input.key;
    auto raw = member(key);
    if (!raw) return std::unexpected(raw.error());
    json::Reader reader(*raw);
    if (reader.peek() != json::Kind::String) return refuse(key, wrong_type("a string", reader.peek()));
    auto text = reader.string();
    if (!text) return refuse(key, text.error());
    return std::move(*text);
  }

  std::expected<std::int64_t, std::string> obtain(IntegerInput input) const {
    const std::string_view key = input.key;
    auto raw = member(key);
    if (!raw) return std::unexpected(raw.error());
    json::Reader reader(*raw);
    if (reader.peek() != json::Kind::Number) return refuse(key, wrong_type("an integer", reader.peek()));
    auto value = reader.signed_integer();
    if (!value) {
      return refuse(key, "expected an integer within the signed 64-bit range, found " + std::string(*raw));
    }
    return *value;
  }

 private:
  std::unexpected<std::string> refuse(std::string_view key, std::string_view reason) const {
    return std::unexpected("invalid argument `" + std::string(key) + "` of command " + call_.command + ": " +
                           std::string(reason));
  }

  static std::string wrong_type(std::string_view expected, json::Kind found) {
    return "expected " + std::string(expected) + ", found " + std::string(kind_name(found));
  }

  // The JSON text of the member `key` of the arguments object; of several
  // members with that key, the last.
  std::expected<std::string_view, std::string> member(std::string_view key) const {
    if (!call_.args_json) return refuse(key, "the call carried raw data, not JSON arguments");
    const std::string_view text = *call_.args_json;
    json::Reader reader(text);
    std::optional<std::string_view> found;
    if (reader.peek() == json::Kind::Object) {
      if (auto opened = reader.begin_object(); !opened) return refuse(key, opened.error());
      while (true) {
        auto name = reader.next_key();
        if (!name) return refuse(key, name.error());
        if (!*name) break;
        const std::size_t start = reader.offset();
        if (auto skipped = reader.skip(); !skipped) return refuse(key, skipped.error());
        if (**name == key) found = text.substr(start, reader.offset() - start);
      }
      if (auto end = reader.finish(); !end) return refuse(key, end.error());
    }
    if (!found) return refuse(key, "the key is missing");
    return *found;
  }

  shell::Invoke& call_;
};

// Obtains the inputs one after another and runs the body with them. The first
// input that cannot be obtained is the answer: no later one is looked at and
// the body does not run.
template <typename Body>
Answer run_with(const Inputs&, const Body& body) {
  return body();
}

template <typename Body, typename Need, typename... Later>
Answer run_with(const Inputs& inputs, const Body& body, Need need, Later... later) {
  auto input = inputs.obtain(need);
  if (!input) return std::unexpected(std::move(input.error()));
  return run_with(
      inputs, [&](const auto&... rest) { return body(*input, rest...); }, later...);
}

// One command: its exact name, and its inputs in the order they are obtained.
struct Route {
  std::string_view command;
  Answer (*run)(const Inputs& in, const PageCommands& bodies);
};

constexpr StateInput kState;
constexpr WindowInput kWindow;

constexpr std::array kRoutes{
    Route{"settings",
          [](const Inputs& in, const PageCommands& bodies) { return run_with(in, bodies.settings, kState); }},
    Route{"welcome",
          [](const Inputs& in, const PageCommands& bodies) { return run_with(in, bodies.welcome, kState); }},
    Route{"history",
          [](const Inputs& in, const PageCommands& bodies) {
            return run_with(in, bodies.history, kState, StringInput{"query"});
          }},
    Route{"act",
          [](const Inputs& in, const PageCommands& bodies) {
            return run_with(in, bodies.act, kState, StringInput{"action"});
          }},
    Route{"copy_history",
          [](const Inputs& in, const PageCommands& bodies) {
            return run_with(in, bodies.copy_history, kState, IntegerInput{"id"});
          }},
    Route{"finish_welcome",
          [](const Inputs& in, const PageCommands& bodies) {
            return run_with(in, bodies.finish_welcome, kState, kWindow);
          }},
    Route{"ready",
          [](const Inputs& in, const PageCommands& bodies) { return run_with(in, bodies.ready, kWindow); }},
};

}  // namespace

bool dispatch_invoke(shell::Invoke& call, const PageCommands& commands) {
  // Names are compared byte for byte: no case folding, no trimming.
  const auto route = std::ranges::find(kRoutes, call.command, &Route::command);
  if (route == kRoutes.end()) return false;
  call.responder.reply(route->run(Inputs(call), commands));
  return true;
}

}  // namespace window
