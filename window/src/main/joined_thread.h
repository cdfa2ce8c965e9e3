// Runs a job on a new named thread with a chosen stack size and waits for it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace window {

// Starts `job` on a new thread with `stack_size` bytes of stack, named `name`
// (shortened to what the system allows), and joins it at once. The error is the
// system's message when the thread cannot be created, then " (os error N)".
std::expected<void, std::string> run_on_joined_thread(const std::string& name, std::size_t stack_size,
                                                      std::function<void()> job);

}  // namespace window
