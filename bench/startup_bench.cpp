// Start-up of pell-window (exec until `ready` has shown the window) beside a
// bare WebKitGTK window that shows itself when its static page has loaded.
// Each run starts the program on a private X server without a window manager,
// waits for the map of its top-level window, reads the peak resident memory
// of its process tree, and closes the window as a close button would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/tests/x_session.h"

namespace {

using shell::testing::Child;
using shell::testing::XSession;
using test_support::TempFolder;

XSession* session = nullptr;
std::map<std::string, std::vector<double>> seconds_by_program;
std::map<std::string, std::vector<double>> megabytes_by_program;

// Sum of VmHWM (peak resident set) over the process and its descendants.
double tree_peak_megabytes(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t ppid;
      rest >> state >> ppid;
      parent[pid] = ppid;
    }
    closedir(proc);
  }
  double kilobytes = 0;
  for (const auto& [pid, ppid] : parent) {
    bool in_tree = false;
    for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
      if (p == root) {
        in_tree = true;
        break;
      }
    }
    if (!in_tree) continue;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) kilobytes += std::atof(line.c_str() + 6);
    }
  }
  return kilobytes / 1024;
}

void send_delete_window(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void run_program(benchmark::State& state, const std::string& program) {
  Display* display = XOpenDisplay(session->display().c_str());
  if (!display) {
    state.SkipWithError("cannot open the benchmark's display");
    return;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  for (auto _ : state) {
    TempFolder home;
    const auto started = std::chrono::steady_clock::now();
    Child child = Child::start({program},
                               {"DISPLAY=" + session->display(), "HOME=" + home.path().string(),
                                "LOCALAPPDATA=" + (home.path() / "local").string(),
                                "DBUS_SESSION_BUS_ADDRESS=disabled:", "XDG_CACHE_HOME", "XDG_DATA_HOME"},
                               "/dev/null", "/dev/null");
    Window shown = 0;
    while (!shown) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) shown = event.xmap.window;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(seconds);
    // Let the page settle before reading the peaks.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double megabytes = tree_peak_megabytes(child.pid());
    send_delete_window(display, shown);
    if (child.wait(std::chrono::seconds(10)) != 0)
      state.SkipWithError("the program did not end with status 0");
    // WebKit's helper processes end shortly after the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    seconds_by_program[program].push_back(seconds);
    megabytes_by_program[program].push_back(megabytes);
    state.counters["peak_tree_MB"] = megabytes;
  }
  XCloseDisplay(display);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  XSession x(false);
  if (!x.ok()) {
    std::fprintf(stderr, "startup_bench: %s\n", x.error().c_str());
    return 1;
  }
  session = &x;
  const int repetitions = 7;
  for (const auto& [name, program] :
       {std::pair{"startup/pell-window", PELL_WINDOW}, std::pair{"startup/bare-webview", BARE_WEBVIEW}}) {
    benchmark::RegisterBenchmark(name, run_program, std::string(program))
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double pell_s = median(seconds_by_program[PELL_WINDOW]);
  const double bare_s = median(seconds_by_program[BARE_WEBVIEW]);
  const double pell_mb = median(megabytes_by_program[PELL_WINDOW]);
  const double bare_mb = median(megabytes_by_program[BARE_WEBVIEW]);
  std::printf("\nmedians: pell-window %.0f ms, %.0f MB; bare webview %.0f ms, %.0f MB\n", pell_s * 1000,
              pell_mb, bare_s * 1000, bare_mb);
  std::printf("ratio pell-window / bare webview: time %.3f (goal <= 1.15), memory %.3f (goal <= 1.1)\n",
              bare_s > 0 ? pell_s / bare_s : 0, bare_mb > 0 ? pell_mb / bare_mb : 0);
  return 0;
}
