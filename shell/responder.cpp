#include "shell/shell.h"

namespace shell {

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) answer(false, "the command was dropped without an answer");
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) answer(false, "the command was dropped without an answer");
}

void Responder::answer(bool ok, std::string text) {
  if (!sink_) return;
  Sink sink = std::exchange(sink_, nullptr);
  sink(ok, std::move(text));
}

}  // namespace shell
