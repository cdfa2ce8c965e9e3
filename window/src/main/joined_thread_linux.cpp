/*
 * Runs a job on a new pthread with a requested stack size and joins it before returning. The Job
 * lives on the caller's stack and is handed over by pointer, which works only because of the join.
 * Each failing pthread call becomes the system's message for its code.
 */
#include <pthread.h>

#include <string>
#include <system_error>

#include "text/os_error.h"
#include "window/src/main/joined_thread.h"

namespace window {
namespace {

std::string os_error(int code) {
  return text::os_error_text(std::error_code(code, std::system_category()));
}

struct Job {
  std::string name;
  std::function<void()> body;
};

void* run_job(void* data) {
  auto& job = *static_cast<Job*>(data);
  // Linux takes at most 15 bytes of a thread name.
  pthread_setname_np(pthread_self(), job.name.substr(0, 15).c_str());
  job.body();
  return nullptr;
}

}  // namespace

std::expected<void, std::string> run_on_joined_thread(const std::string& name, std::size_t stack_size,
                                                      std::function<void()> body) {
  Job job{name, std::move(body)};
  pthread_attr_t attributes;
  if (int code = pthread_attr_init(&attributes); code != 0) return std::unexpected(os_error(code));
  // A refused stack size skips pthread_create but still reaches pthread_attr_destroy, and its code
  // is reported like a failed create.
  int code = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  if (code == 0) code = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (code != 0) return std::unexpected(os_error(code));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace window
