// The program's invoke handler: routes each page call by its exact name to one
// of the seven page commands, obtains the command's inputs from the call in a
// fixed order, runs it and sends back exactly one answer.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "shell/shell.h"
#include "window/src/page/app_state.h"

namespace window {

// A command's answer: JSON text (a page model, or "null" for success without a
// value), or the error text the page's promise is rejected with.
using Answer = std::expected<std::string, std::string>;

inline Answer null_answer() {
  return std::string("null");
}

// The bodies of the page commands.
struct PageCommands {
  std::function<Answer(const AppState&)> settings;
  std::function<Answer(const AppState&)> welcome;
  std::function<Answer(const AppState&, const std::string& query)> history;
  std::function<Answer(const AppState&, const std::string& action)> act;
  std::function<Answer(const AppState&, std::int64_t id)> copy_history;
  std::function<Answer(const AppState&, const shell::Window& window)> finish_welcome;
  std::function<Answer(const shell::Window& window)> ready;
};

// True when the call named one of the seven commands and has been answered;
// false (nothing answered) for any other name, which the shell then rejects.
bool dispatch_invoke(shell::Invoke& call, const PageCommands& commands);

}  // namespace window
