// Start-up as a user sees it: the time from exec until the window's area on
// the screen shows the drawn page, for pell-window (its tab bar) beside a bare
// WebKitGTK window that shows itself when its static page has loaded (its
// text). The bare window runs twice over: with the program-wide settings that
// pell-window makes (its renderer above all), the like-for-like anchor that
// the goals hold against, and left at WebKit's defaults, kept as a record.
// All run on one private X server with metacity, whose compositor is on as on
// most desktops, and again on one without a window manager; the runs of the
// programs alternate, so that a drift in the machine's load meets them alike.
// It also reports, for pell-window, the time from the page's `ready` to on
// screen, and the peak resident memory of each process tree.
//
// With --compare <pell-window> [runs] it runs this build's pell-window beside
// another build of it, to measure what a change gains.
//
// With --breakdown [runs] it preloads its probe into pell-window and the
// like-for-like anchor, and into WebKit's processes, and prints where the time
// goes: the median moment of each milestone of the start, from exec.
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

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
#include <string_view>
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
// The shell's limit on waiting for the page's frame before it reveals the
// window all the same: a run that reaches it showed a page not yet drawn.
constexpr double kRevealLimitMs = 1950;
constexpr const char* kOnScreen = "on screen";

// The goals, against the like-for-like anchor.
constexpr double kMedianGoal = 1.05;
constexpr double kSlowestGoal = 1.15;
constexpr double kMemoryGoal = 1.05;

enum class Probe { none, own, with_children };

struct Program {
  std::string label;
  std::vector<std::string> argv;
  // Beyond the environment every run gets; "NAME" alone removes it.
  std::vector<std::string> environment;
  bench::Look drawn;
  Probe probe = Probe::none;
};

struct Sample {
  std::optional<double> on_screen_ms;          // exec until the drawn page is on screen
  std::map<std::string, double> milestone_ms;  // the probe's milestones, since exec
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

// The probe's lines "<milestone> <ns>"; the first of each name counts.
std::map<std::string, double> milestones_since(const std::filesystem::path& file, Clock::time_point started) {
  std::map<std::string, double> milestones;
  std::istringstream lines(test_support::read_text(file));
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.rfind(' ');
    if (space == std::string::npos) continue;
    const Clock::time_point at{std::chrono::nanoseconds(std::atoll(line.c_str() + space + 1))};
    milestones.emplace(line.substr(0, space), ms_since(started, at));
  }
  return milestones;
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
  const auto probe_file = home.path() / "probe";
  // Whatever renderer and backend the caller's environment names, each
  // program gets only what its own entry says.
  std::vector<std::string> environment = {"DISPLAY=" + session.display(),
                                          "HOME=" + home.path().string(),
                                          "LOCALAPPDATA=" + (home.path() / "local").string(),
                                          "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                          "XDG_CACHE_HOME",
                                          "XDG_DATA_HOME",
                                          "WEBKIT_DISABLE_DMABUF_RENDERER",
                                          "GDK_BACKEND",
                                          "LD_PRELOAD"};
  environment.insert(environment.end(), program.environment.begin(), program.environment.end());
  if (program.probe != Probe::none) {
    environment.push_back("LD_PRELOAD=" STARTUP_PROBE);
    environment.push_back("PELL_BENCH_PROBE_FILE=" + probe_file.string());
  }
  if (program.probe == Probe::with_children) environment.push_back("PELL_BENCH_PROBE_CHILDREN=1");
  Sample sample;
  const auto started = Clock::now();
  Child child = Child::start(program.argv, environment, "/dev/null", "/dev/null");
  if (const auto drawn = wait_drawn(watch, program, started)) sample.on_screen_ms = ms_since(started, *drawn);
  // Let the page settle before reading the peaks.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  sample.peak_mb = tree_peak_megabytes(child.pid());
  session.close_window("Pell");
  if (child.wait(std::chrono::seconds(10)) != 0) {
    std::fprintf(stderr, "startup_bench: %s did not end with status 0 on its close\n", program.label.c_str());
  }
  wait_group_gone(child.pid());
  if (program.probe != Probe::none) sample.milestone_ms = milestones_since(probe_file, started);
  if (sample.on_screen_ms) sample.milestone_ms[kOnScreen] = *sample.on_screen_ms;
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
  std::map<std::string, std::vector<double>> milestones;
  int missed = 0;
  int fallback = 0;
  int reveal_limit = 0;
};

void add(Series& series, const Sample& sample) {
  series.peak_mb.push_back(sample.peak_mb);
  for (const auto& [name, ms] : sample.milestone_ms) series.milestones[name].push_back(ms);
  if (!sample.on_screen_ms) {
    ++series.missed;
    return;
  }
  series.on_screen.push_back(*sample.on_screen_ms);
  if (*sample.on_screen_ms >= std::chrono::duration<double, std::milli>(kFallback).count()) ++series.fallback;
  const auto ready = sample.milestone_ms.find("command ready");
  if (ready == sample.milestone_ms.end()) return;
  series.ready_to_screen.push_back(*sample.on_screen_ms - ready->second);
  const auto revealed = sample.milestone_ms.find("revealed");
  if (revealed != sample.milestone_ms.end() && revealed->second - ready->second >= kRevealLimitMs) {
    ++series.reveal_limit;
  }
}

std::string runs_text(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::string text;
  for (double v : values) text += std::to_string(static_cast<long>(v)) + " ";
  return text;
}

std::string ms_text(const std::optional<double>& ms) {
  return ms ? std::to_string(static_cast<long>(*ms)) : "never";
}

double ratio(double ours, double theirs) {
  return theirs > 0 ? ours / theirs : 0;
}

// All programs on one desktop, in alternating runs; one series per program.
std::vector<Series> measure(const char* desktop, bool window_manager, const std::vector<Program>& programs,
                            int runs) {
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
  std::vector<Series> series(programs.size());
  for (int run = 1; run <= runs; ++run) {
    std::printf("%s, run %d:", desktop, run);
    for (size_t i = 0; i < programs.size(); ++i) {
      const Sample sample = run_once(session, watch, programs[i]);
      std::printf(" %s %s ms;", programs[i].label.c_str(), ms_text(sample.on_screen_ms).c_str());
      add(series[i], sample);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return series;
}

void print_ratio(const char* against, const Figures& ours, const Figures& theirs, bool goals) {
  std::printf("  ratio pell-window / %s: median %.3f", against, ratio(ours.median, theirs.median));
  if (goals) std::printf(" (goal <= %.2f)", kMedianGoal);
  std::printf(", slowest %.3f", ratio(ours.slowest, theirs.slowest));
  if (goals) std::printf(" (goal <= %.2f)", kSlowestGoal);
  std::printf("\n");
}

// programs[0] is pell-window, [1] the like-for-like anchor, [2] the record.
void report(const char* desktop, const std::vector<Program>& programs, const std::vector<Series>& series) {
  std::printf("\n%s, exec until the drawn page is on screen (ms), runs sorted:\n", desktop);
  for (size_t i = 0; i < programs.size(); ++i) {
    const Figures f = figures(series[i].on_screen);
    std::printf("  %-36s %s| median %.0f, slowest %.0f\n", (programs[i].label + ":").c_str(),
                runs_text(series[i].on_screen).c_str(), f.median, f.slowest);
  }
  const Series& ours = series[0];
  const Figures ready = figures(ours.ready_to_screen);
  std::printf("  pell-window from ready to on screen: %s| median %.0f, slowest %.0f\n",
              runs_text(ours.ready_to_screen).c_str(), ready.median, ready.slowest);
  int missed = 0;
  for (const Series& s : series) missed += s.missed;
  if (missed + ours.fallback + ours.reveal_limit > 0) {
    std::printf(
        "  never drawn: %d runs; pell-window shown only at the fallback: %d, revealed at the limit: %d\n",
        missed, ours.fallback, ours.reveal_limit);
  }
  const Figures a = figures(ours.on_screen);
  print_ratio(programs[1].label.c_str(), a, figures(series[1].on_screen), true);
  print_ratio((programs[2].label + " (a record)").c_str(), a, figures(series[2].on_screen), false);
}

double peak_median(const std::vector<Series>& composited, const std::vector<Series>& plain, size_t program) {
  std::vector<double> mb = composited[program].peak_mb;
  mb.insert(mb.end(), plain[program].peak_mb.begin(), plain[program].peak_mb.end());
  return figures(mb).median;
}

// One row per milestone, in the order in which pell-window reaches them (the
// anchor's own after them), with the median of each program's runs.
void report_breakdown(const char* desktop, const std::vector<Program>& programs,
                      const std::vector<Series>& series) {
  std::vector<std::pair<double, std::string>> rows;
  for (size_t i = 0; i < series.size(); ++i) {
    for (const auto& [name, values] : series[i].milestones) {
      const bool listed = std::ranges::any_of(rows, [&](const auto& row) { return row.second == name; });
      if (!listed) rows.emplace_back(figures(values).median + 1e6 * static_cast<double>(i), name);
    }
  }
  std::sort(rows.begin(), rows.end());
  std::printf("\n%s, milestones (median ms since exec over %zu runs):\n", desktop,
              series[0].on_screen.size());
  std::printf("  %-44s", "milestone");
  for (const Program& program : programs) std::printf(" %28s", program.label.c_str());
  std::printf("\n");
  for (const auto& [order, name] : rows) {
    std::printf("  %-44s", name.c_str());
    for (const Series& s : series) {
      const auto found = s.milestones.find(name);
      if (found == s.milestones.end()) {
        std::printf(" %28s", "-");
      } else {
        std::printf(" %28.0f", figures(found->second).median);
      }
    }
    std::printf("\n");
  }
}

// The settings pell-window makes for the whole program, beyond its page: the
// renderer, the X11 backend, an ephemeral web context, the document viewer's
// cache model and its program name.
Program like_for_like(Probe probe) {
  return {"bare webview, like for like",
          {BARE_WEBVIEW, "--x11", "--ephemeral", "--document-viewer", "--name=pell-window"},
          {"WEBKIT_DISABLE_DMABUF_RENDERER=1"},
          // Dark text on the light page.
          bench::has_colour({0, 0, 0}, 90, 20),
          probe};
}

Program pell_window(Probe probe) {
  // The selected tab's accent background.
  return {"pell-window", {PELL_WINDOW}, {}, bench::has_colour({0x2f, 0x7c, 0xf6}, 10, 300), probe};
}

int breakdown(int runs) {
  const std::vector<Program> programs = {pell_window(Probe::with_children),
                                         like_for_like(Probe::with_children)};
  const auto composited = measure("compositing desktop (metacity)", true, programs, runs);
  const auto plain = measure("no window manager", false, programs, runs);
  report_breakdown("compositing desktop (metacity)", programs, composited);
  report_breakdown("no window manager", programs, plain);
  return 0;
}

// This build's pell-window beside another one (a build of an earlier commit,
// say), alternating as ever: what a change gained.
int compare(const std::string& other, int runs) {
  if (access(other.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "startup_bench: %s is not a program that can be run\n", other.c_str());
    return 2;
  }
  Program theirs = pell_window(Probe::own);
  theirs.label = "other pell-window";
  theirs.argv = {other};
  const std::vector<Program> programs = {pell_window(Probe::own), theirs};
  for (const bool window_manager : {true, false}) {
    const char* desktop = window_manager ? "compositing desktop (metacity)" : "no window manager";
    const auto series = measure(desktop, window_manager, programs, runs);
    const Figures ours = figures(series[0].on_screen);
    const Figures before = figures(series[1].on_screen);
    std::printf("%s: pell-window median %.0f, slowest %.0f; other median %.0f, slowest %.0f; ", desktop,
                ours.median, ours.slowest, before.median, before.slowest);
    std::printf("gain median %.0f ms, ratio %.3f\n", before.median - ours.median,
                ratio(ours.median, before.median));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--breakdown") return breakdown(argc > 2 ? std::max(1, std::atoi(argv[2])) : kRuns);
  if (mode == "--compare" && argc > 2)
    return compare(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : kRuns);
  const std::vector<Program> programs = {
      pell_window(Probe::own),
      like_for_like(Probe::none),
      {"bare webview, WebKit's renderer",
       {BARE_WEBVIEW},
       {},
       bench::has_colour({0, 0, 0}, 90, 20),
       Probe::none},
  };
  const auto composited = measure("compositing desktop (metacity)", true, programs, kRuns);
  const auto plain = measure("no window manager", false, programs, kRuns);
  report("compositing desktop (metacity)", programs, composited);
  report("no window manager", programs, plain);

  const double ours = peak_median(composited, plain, 0);
  const double anchor = peak_median(composited, plain, 1);
  const double record = peak_median(composited, plain, 2);
  std::printf(
      "\npeak resident memory of the process tree (median MB): pell-window %.0f, %s %.0f, %s %.0f;\n"
      "  ratio to the like-for-like anchor %.3f (goal <= %.2f), to WebKit's renderer %.3f (a record)\n",
      ours, programs[1].label.c_str(), anchor, programs[2].label.c_str(), record, ratio(ours, anchor),
      kMemoryGoal, ratio(ours, record));
  return 0;
}
