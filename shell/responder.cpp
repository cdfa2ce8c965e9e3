/*
 * Keeps every Responder to one answer. answer() takes the sink out before it calls it, so a later
 * answer finds none. A responder that still holds its sink when it is destroyed or overwritten
 * rejects with a fixed text.
 */
#include "shell/shell.h"

namespace shell {
namespace {

constexpr const char* kDroppedUnanswered = "the command was dropped without an answer";

}  // namespace

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) answer(false, kDroppedUnanswered);
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) answer(false, kDroppedUnanswered);
}

void Responder::reply(Answer answer) {
  if (answer) {
    resolve(std::move(*answer));
  } else {
    reject(std::move(answer.error()));
  }
}

void Responder::answer(bool ok, std::string text) {
  if (!sink_) return;
  Sink sink = std::exchange(sink_, nullptr);
  sink(ok, std::move(text));
}

}  // namespace shell
