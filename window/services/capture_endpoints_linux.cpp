#include <pulse/pulseaudio.h>

#include <chrono>

#include "handles/owned.h"
#include "window/services/capture_endpoints.h"
#include "window/services/capture_endpoints_pulse.h"

namespace services {
namespace {

// The whole conversation with the sound server is bounded: the list is read
// on the window's event-loop thread, and a stuck server must not hold it.
constexpr std::chrono::milliseconds kServerTimeout{500};

struct Query {
  CaptureEndpoints result;
  bool server_info_done = false;
  bool list_done = false;
  bool list_failed = false;
  std::vector<CaptureEndpoint> endpoints;
};

std::optional<std::string> text_of(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  auto& query = *static_cast<Query*>(data);
  if (info != nullptr) query.result.default_id = text_of(info->default_source_name);
  query.server_info_done = true;
}

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto& query = *static_cast<Query*>(data);
  if (eol != 0) {
    query.list_failed = eol < 0;
    query.list_done = true;
    return;
  }
  if (info == nullptr || !is_active_microphone(*info)) return;
  query.endpoints.push_back({text_of(info->name), text_of(info->description)});
}

// A context is disconnected before its last reference goes.
void disconnect(pa_context* context) {
  pa_context_disconnect(context);
  pa_context_unref(context);
}

class Connection {
 public:
  Connection() : loop_(pa_mainloop_new()) {
    if (loop_) context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), "Pell"));
  }

  pa_context* context() const { return context_.get(); }

  // Runs the loop until `done` holds; false when the deadline passes first or
  // the connection breaks.
  template <typename Done>
  bool run_until(Done done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
      const auto state = pa_context_get_state(context_.get());
      if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (pa_mainloop_prepare(loop_.get(), static_cast<int>(left.count())) < 0) return false;
      if (pa_mainloop_poll(loop_.get()) < 0) return false;
      if (pa_mainloop_dispatch(loop_.get()) < 0) return false;
    }
    return true;
  }

 private:
  handles::Owned<pa_mainloop, pa_mainloop_free> loop_;
  handles::Owned<pa_context, disconnect> context_;  // declared last: it goes before its loop
};

template <typename Done>
bool finish(Connection& connection, pa_operation* operation, Done done,
            std::chrono::steady_clock::time_point deadline) {
  const handles::Owned<pa_operation, pa_operation_unref> owned(operation);
  if (!owned) return false;
  const bool finished = connection.run_until(done, deadline);
  if (!finished) pa_operation_cancel(operation);
  return finished;
}

}  // namespace

bool is_active_microphone(const pa_source_info& source) {
  if (source.monitor_of_sink != PA_INVALID_INDEX) return false;
  // Ports without jack detection say "unknown", and count as plugged in.
  return source.active_port == nullptr || source.active_port->available != PA_PORT_AVAILABLE_NO;
}

CaptureEndpoints read_capture_endpoints() {
  const auto deadline = std::chrono::steady_clock::now() + kServerTimeout;
  Connection connection;
  pa_context* context = connection.context();
  if (context == nullptr) return {};
  // Never start a server of our own: no server means no microphones.
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return {};
  const bool ready = connection.run_until(
      [context] {
        const auto state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY;
      },
      deadline);
  if (!ready) return {};

  Query query;
  finish(
      connection, pa_context_get_server_info(context, on_server_info, &query),
      [&query] { return query.server_info_done; }, deadline);
  const bool listed = finish(
      connection, pa_context_get_source_info_list(context, on_source, &query),
      [&query] { return query.list_done; }, deadline);
  if (listed && !query.list_failed) query.result.endpoints = std::move(query.endpoints);
  return query.result;
}

}  // namespace services
