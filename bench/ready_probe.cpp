// Preloaded into pell-window by the start-up benchmark, and nowhere else: it
// notes the moment the page calls `ready`, which nothing outside the process
// can see. The bridge reads each command's name as a JavaScript string; the
// first read of the name "ready" is written, as nanoseconds on the monotonic
// clock, to the file named by PELL_BENCH_READY_FILE.
#include <dlfcn.h>
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// WebKit's own processes start from this one's environment: keep them as they
// would be without the probe.
__attribute__((constructor)) static void leave_children_alone() {
  unsetenv("LD_PRELOAD");
}

// The value is JavaScriptCore's; only passed on, so any pointer type will do.
extern "C" GBytes* jsc_value_to_string_as_bytes(void* value) {
  using Next = GBytes* (*)(void*);
  static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "jsc_value_to_string_as_bytes"));
  static std::atomic<bool> noted{false};
  GBytes* bytes = next(value);
  gsize size = 0;
  const void* data = bytes ? g_bytes_get_data(bytes, &size) : nullptr;
  if (size == 5 && std::memcmp(data, "ready", 5) == 0 && !noted.exchange(true)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("PELL_BENCH_READY_FILE")) {
      if (FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(file);
      }
    }
  }
  return bytes;
}
