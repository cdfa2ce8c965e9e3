// Start-up as a user sees it: the time from exec until the window's area on
// the screen shows the drawn page, for pell-window (its tab bar) beside a bare
// WebKitGTK window that shows itself when its static page has loaded (its
// text). Both run on one private X server with metacity, whose compositor is
// on as on most desktops, and again on one without a window manager; the runs
// of the two programs alternate, so that a drift in the machine's load meets
// both alike. It also reports, for pell-window, the time from the page's
// `ready` to on screen, and the peak resident memory of each process tree.
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/screen_watch.h"
#include "shell/tests/x_session.h"
#include "testing/file_text.h"
#include "testing/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using shell::testing::Child;
using shell::testing::XSession;
using test_support::TempFolder;

constexpr int kRuns = 9;
constexpr auto kGiveUp = std::chrono::seconds(15);
// Later than the program's own 6 s fallback: a window first seen this late
// was shown by the fallback, not by `ready`.
constexpr auto kFallback = std::chrono::milliseconds(5900);

struct Program {
  std::string label;
  std::string path;
  bench::Look drawn;
  std::string ready_probe;  // preloaded to see `ready`; none when empty
};

struct Sample {
  std::optional<double> on_screen_ms;  // exec until the drawn page is on screen
  std::optional<double> ready_ms;      // exec until the page called `ready`
  double peak_mb = 0;
};

double ms_since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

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
      char state = 0;
      pid_t ppid = 0;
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

// The program and WebKit's processes share the program's process group; the
// next run starts once all of them have ended.
void wait_group_gone(pid_t group) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until && (kill(-group, 0) == 0 || errno != ESRCH)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<double> ready_since(const std::filesystem::path& file, Clock::time_point started) {
  const std::string text = test_support::read_text(file);
  if (text.empty()) return std::nullopt;
  const Clock::time_point ready{std::chrono::nanoseconds(std::atoll(text.c_str()))};
  return ms_since(started, ready);
}

// Polls the screen until the window's area shows the drawn page.
std::optional<Clock::time_point> wait_drawn(const bench::ScreenWatch& watch, const Program& program,
                                            Clock::time_point started) {
  constexpr int kStrip = 48;  // the tab bar, and the bare page's first line
  ::Window window = 0;
  while (Clock::now() - started < kGiveUp) {
    if (!window) window = watch.find("Pell").value_or(0);
    if (window && watch.on_screen(window, kStrip, program.drawn)) return Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return std::nullopt;
}

Sample run_once(const XSession& session, const bench::ScreenWatch& watch, const Program& program) {
  TempFolder home;
  const auto ready_file = home.path() / "ready";
  std::vector<std::string> environment = {"DISPLAY=" + session.display(),
                                          "HOME=" + home.path().string(),
                                          "LOCALAPPDATA=" + (home.path() / "local").string(),
                                          "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                          "XDG_CACHE_HOME",
                                          "XDG_DATA_HOME"};
  if (!program.ready_probe.empty()) {
    environment.push_back("LD_PRELOAD=" + program.ready_probe);
    environment.push_back("PELL_BENCH_READY_FILE=" + ready_file.string());
  }
  Sample sample;
  const auto started = Clock::now();
  Child child = Child::start({program.path}, environment, "/dev/null", "/dev/null");
  if (const auto drawn = wait_drawn(watch, program, started)) sample.on_screen_ms = ms_since(started, *drawn);
  if (!program.ready_probe.empty()) sample.ready_ms = ready_since(ready_file, started);
  // Let the page settle before reading the peaks.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sample.peak_mb = tree_peak_megabytes(child.pid());
  session.close_window("Pell");
  if (child.wait(std::chrono::seconds(10)) != 0) {
    std::fprintf(stderr, "startup_bench: %s did not end with status 0 on its close\n", program.label.c_str());
  }
  wait_group_gone(child.pid());
  return sample;
}

struct Figures {
  double median = 0;
  double slowest = 0;
};

Figures figures(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return {values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2, values.back()};
}

struct Series {
  std::vector<double> on_screen;
  std::vector<double> ready_to_screen;
  std::vector<double> peak_mb;
  int missed = 0;
  int fallback = 0;
};

void add(Series& series, const Sample& sample) {
  series.peak_mb.push_back(sample.peak_mb);
  if (!sample.on_screen_ms) {
    ++series.missed;
    return;
  }
  series.on_screen.push_back(*sample.on_screen_ms);
  if (*sample.on_screen_ms >= std::chrono::duration<double, std::milli>(kFallback).count()) ++series.fallback;
  if (sample.ready_ms) series.ready_to_screen.push_back(*sample.on_screen_ms - *sample.ready_ms);
}

std::string runs_text(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::string text;
  for (double v : values) text += std::to_string(static_cast<long>(v)) + " ";
  return text;
}

std::string ms_text(const std::optional<double>& ms, const char* otherwise) {
  return ms ? std::to_string(static_cast<long>(*ms)) : otherwise;
}

double ratio(double ours, double theirs) {
  return theirs > 0 ? ours / theirs : 0;
}

// Both programs on one desktop; returns the pair of series (pell-window, bare).
std::pair<Series, Series> measure(const char* desktop, bool window_manager,
                                  const std::vector<Program>& programs) {
  XSession session(window_manager);
  if (!session.ok()) {
    std::fprintf(stderr, "startup_bench: %s\n", session.error().c_str());
    std::exit(1);
  }
  bench::ScreenWatch watch(session.display());
  if (!watch.ok()) {
    std::fprintf(stderr, "startup_bench: cannot open the display %s\n", session.display().c_str());
    std::exit(1);
  }
  std::pair<Series, Series> series;
  for (int run = 1; run <= kRuns; ++run) {
    const Sample ours = run_once(session, watch, programs[0]);
    const Sample bare = run_once(session, watch, programs[1]);
    std::printf("%s, run %d: %s %s ms (ready %s ms), %s %s ms\n", desktop, run, programs[0].label.c_str(),
                ms_text(ours.on_screen_ms, "never").c_str(), ms_text(ours.ready_ms, "unseen").c_str(),
                programs[1].label.c_str(), ms_text(bare.on_screen_ms, "never").c_str());
    std::fflush(stdout);
    add(series.first, ours);
    add(series.second, bare);
  }
  return series;
}

void report(const char* desktop, const std::pair<Series, Series>& series, bool whole) {
  const auto& [ours, bare] = series;
  const Figures a = figures(ours.on_screen);
  const Figures b = figures(bare.on_screen);
  const Figures ready = figures(ours.ready_to_screen);
  std::printf("\n%s, exec until the drawn page is on screen (ms), runs sorted:\n", desktop);
  std::printf("  pell-window:  %s| median %.0f, slowest %.0f\n", runs_text(ours.on_screen).c_str(), a.median,
              a.slowest);
  std::printf("  bare webview: %s| median %.0f, slowest %.0f\n", runs_text(bare.on_screen).c_str(), b.median,
              b.slowest);
  std::printf("  pell-window from ready to on screen: %s| median %.0f, slowest %.0f\n",
              runs_text(ours.ready_to_screen).c_str(), ready.median, ready.slowest);
  if (ours.missed + bare.missed + ours.fallback > 0) {
    std::printf("  never drawn: pell-window %d, bare %d; shown only at the fallback: %d\n", ours.missed,
                bare.missed, ours.fallback);
  }
  std::printf("  ratio pell-window / bare webview: median %.3f (goal <= 1.00)", ratio(a.median, b.median));
  if (whole) std::printf(", slowest %.3f (goal <= 1.15)", ratio(a.slowest, b.slowest));
  std::printf("\n");
}

}  // namespace

int main() {
  const std::vector<Program> programs = {
      // The selected tab's accent background.
      {"pell-window", PELL_WINDOW, bench::has_colour({0x2f, 0x7c, 0xf6}, 10, 300), READY_PROBE},
      // Dark text on the light page.
      {"bare webview", BARE_WEBVIEW, bench::has_colour({0, 0, 0}, 90, 20), ""},
  };
  const auto composited = measure("compositing desktop (metacity)", true, programs);
  const auto plain = measure("no window manager", false, programs);
  report("compositing desktop (metacity)", composited, true);
  report("no window manager", plain, false);

  std::vector<double> ours_mb = composited.first.peak_mb;
  std::vector<double> bare_mb = composited.second.peak_mb;
  ours_mb.insert(ours_mb.end(), plain.first.peak_mb.begin(), plain.first.peak_mb.end());
  bare_mb.insert(bare_mb.end(), plain.second.peak_mb.begin(), plain.second.peak_mb.end());
  const double ours_peak = figures(ours_mb).median;
  const double bare_peak = figures(bare_mb).median;
  std::printf(
      "\npeak resident memory of the process tree (median MB): pell-window %.0f, bare webview %.0f; "
      "ratio %.3f (goal <= 1.1)\n",
      ours_peak, bare_peak, ratio(ours_peak, bare_peak));
  return 0;
}
