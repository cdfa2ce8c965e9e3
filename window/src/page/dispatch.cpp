#include "window/src/page/dispatch.h"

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

// Obtains a command's inputs from one call; the first one that cannot be
// obtained is the call's answer.
class Inputs {
 public:
  explicit Inputs(shell::Invoke& call) : call_(call) {}

  std::expected<const AppState*, std::string> state() const {
    if (const AppState* state = call_.state<AppState>()) return state;
    return std::unexpected("state not managed for command " + call_.command);
  }

  std::expected<shell::Window, std::string> window() const {
    if (call_.window) return call_.window;
    return std::unexpected("the calling window of command " + call_.command + " is not available");
  }

  std::expected<std::string, std::string> string(std::string_view key) const {
    auto raw = member(key);
    if (!raw) return std::unexpected(raw.error());
    json::Reader reader(*raw);
    if (reader.peek() != json::Kind::String) return refuse(key, wrong_type("a string", reader.peek()));
    auto text = reader.string();
    if (!text) return refuse(key, text.error());
    return std::move(*text);
  }

  std::expected<std::int64_t, std::string> integer(std::string_view key) const {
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

void answer(shell::Invoke& call, Answer result) {
  if (result) {
    call.responder.resolve(std::move(*result));
  } else {
    call.responder.reject(std::move(result.error()));
  }
}

}  // namespace

bool dispatch_invoke(shell::Invoke& call, const PageCommands& commands) {
  const std::string& name = call.command;
  const Inputs inputs(call);
  Answer result;
  if (name == "settings" || name == "welcome") {
    auto state = inputs.state();
    if (!state) {
      result = std::unexpected(state.error());
    } else {
      result = name == "settings" ? commands.settings(**state) : commands.welcome(**state);
    }
  } else if (name == "history" || name == "act") {
    auto state = inputs.state();
    if (!state) {
      result = std::unexpected(state.error());
    } else if (auto text = inputs.string(name == "history" ? "query" : "action"); !text) {
      result = std::unexpected(text.error());
    } else {
      result = name == "history" ? commands.history(**state, *text) : commands.act(**state, *text);
    }
  } else if (name == "copy_history") {
    auto state = inputs.state();
    if (!state) {
      result = std::unexpected(state.error());
    } else if (auto id = inputs.integer("id"); !id) {
      result = std::unexpected(id.error());
    } else {
      result = commands.copy_history(**state, *id);
    }
  } else if (name == "finish_welcome") {
    auto state = inputs.state();
    if (!state) {
      result = std::unexpected(state.error());
    } else if (auto window = inputs.window(); !window) {
      result = std::unexpected(window.error());
    } else {
      result = commands.finish_welcome(**state, *window);
    }
  } else if (name == "ready") {
    auto window = inputs.window();
    result = window ? commands.ready(*window) : Answer(std::unexpected(window.error()));
  } else {
    return false;
  }
  answer(call, std::move(result));
  return true;
}

}  // namespace window
