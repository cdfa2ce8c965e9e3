// The program's invoke handler: routes each page call by its exact name to one
// of the seven page commands, obtains the command's inputs from the call in a
// fixed order, runs it and sends back exactly one answer.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/answer.h"
#include "shell/shell.h"
#include "window/src/page/app_state.h"

namespace window {

// A command's answer: JSON text (a page model, or "null" for success without a
// value), or the error text the page's promise is rejected with.
using shell::Answer;

inline Answer null_answer() {
  return std::string("null");
}

// Takes the inputs and answers.
template <typename Body, typename... Inputs>
concept BodyOf = std::is_invocable_r_v<Answer, const Body&, Inputs...>;

// The body of one page command. It has no empty state: a set of commands with
// one left out does not compile, and an empty function is refused when the
// body is made from it.
template <typename Signature>
class CommandBody;

template <typename... Inputs>
class CommandBody<Answer(Inputs...)> {
 public:
  // Implicit, so that a lambda stands for a body where one is expected.
  template <BodyOf<Inputs...> Body>
  CommandBody(Body body) : body_(std::move(body)) {
    if (!body_) throw std::invalid_argument("a page command without a body");
  }

  Answer operator()(Inputs... inputs) const { return body_(std::forward<Inputs>(inputs)...); }

 private:
  std::function<Answer(Inputs...)> body_;
};

// `ready` belongs to the window's first showing, not to the page's views.
using ReadyBody = CommandBody<Answer(const shell::Window& window)>;

// The bodies of the page commands, all seven of them.
struct PageCommands {
  CommandBody<Answer(const AppState&)> settings;
  CommandBody<Answer(const AppState&)> welcome;
  CommandBody<Answer(const AppState&, const std::string& query)> history;
  CommandBody<Answer(const AppState&, const std::string& action)> act;
  CommandBody<Answer(const AppState&, std::int64_t id)> copy_history;
  CommandBody<Answer(const AppState&, const shell::Window& window)> finish_welcome;
  ReadyBody ready;
};

// True when the call named one of the seven commands and has been answered;
// false (nothing answered) for any other name, which the shell then rejects.
bool dispatch_invoke(shell::Invoke& call, const PageCommands& commands);

}  // namespace window
