/*
 * Starts child processes with an edited environment and reaps them, and uses them to run an X
 * session: an Xvfb server whose display number comes back through a pipe, and an optional metacity
 * waited for until it marks the root window. The remaining helpers shell out to xprop, xwininfo,
 * xdotool and wmctrl to find, time and close windows. Child remembers the exit status once it has
 * reaped the process, so later calls answer from status_ without waiting again.
 */
#include "shell/tests/x_session.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace shell::testing {

using test_support::kEventually;

// The moved-from child is left with pid -1, so its destructor signals nothing.
Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // Any process this object already held is killed and reaped before it takes over the other's.
    kill_if_running();
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
  }
  return *this;
}

Child::~Child() {
  kill_if_running();
}

void Child::kill_if_running() {
  // A set status_ means the process was already reaped, and its pid may now belong to another
  // process, so only an unreaped child is signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

Child Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::filesystem::path& out, const std::filesystem::path& err,
                   const std::filesystem::path& working_folder) {
  std::vector<std::string> env;
  // Copies environ first; each change then drops every entry with the same name and adds the
  // change back only when it contains '='. For example, {"DISPLAY"} removes DISPLAY, and
  // {"HOME=/x"} replaces HOME.
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& change : environment) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  // Both pointer arrays end with nullptr as exec requires, and they point into argv and env, which
  // live until the exec in the child.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  Child child;
  child.pid_ = fork();
  if (child.pid_ == 0) {
    setpgid(0, 0);
    auto redirect = [](const std::filesystem::path& file, int target) {
      if (file.empty()) return;
      // An empty path leaves that stream as inherited; a named file is created or truncated with
      // mode 0644.
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, target);
      close(fd);
    };
    redirect(out, 1);
    redirect(err, 2);
    // Exit code 127 marks a child that could not enter its folder or could not exec the program,
    // so wait() reports 127 in both cases.
    if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) _exit(127);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  return child;
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    // Polls without blocking every 10 ms. A normal exit gives its exit code and a signal gives 128
    // plus the signal number, so SIGKILL (9) gives 137.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool Child::running() {
  // Checking with a zero timeout makes exactly one waitpid call and reaps a child that has ended.
  return pid_ > 0 && !wait(std::chrono::milliseconds(0));
}

void Child::terminate() {
  // A child that was never started (pid -1) or has already been reaped counts as not running and
  // is left alone.
  if (!running()) return;
  kill(pid_, SIGTERM);
  if (!wait(std::chrono::seconds(2))) {
    kill(pid_, SIGKILL);
    wait(std::chrono::seconds(5));
  }
}

XSession::XSession(bool window_manager) {
  int ready[2];
  // ready[1] is handed to Xvfb by number through -displayfd, so it must stay open across exec;
  // only the read end is marked close-on-exec.
  if (pipe(ready) != 0) {
    error_ = "pipe failed";
    return;
  }
  // Xvfb writes the display number it took to the descriptor once it listens.
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const std::filesystem::path log = dir_.path() / "xvfb.log";
  server_ = Child::start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x800x24",
                          "-nolisten", "tcp", "-noreset"},
                         {}, log, log);
  // The parent closes its copy of the write end, so the read sees end of file once Xvfb has closed
  // its own copy.
  close(ready[1]);
  std::string number;
  const auto started = std::chrono::steady_clock::now();
  const auto until = started + kEventually;
  pollfd poller{ready[0], POLLIN, 0};
  // Reads the digits one byte at a time until a newline, end of file or the deadline. The poll
  // keeps a silent server from blocking the read past the deadline.
  while (std::chrono::steady_clock::now() < until) {
    if (poll(&poller, 1, test_support::poll_timeout_until(until)) <= 0) continue;
    char c;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  // An empty number covers a server that exited, wrote nothing or was too slow; the log included
  // in the error tells which.
  if (number.empty()) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    error_ = "Xvfb did not start within " + std::to_string(waited.count()) +
             " ms: " + test_support::read_text(log);
    return;
  }
  display_ = ":" + number;
  if (window_manager) {
    const std::filesystem::path wm_log = dir_.path() / "metacity.log";
    window_manager_ = Child::start(
        {"metacity", "--sm-disable"},
        {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=disabled:", "HOME=" + dir_.path().string()}, wm_log,
        wm_log);
    // Ready once it has set its check window on the root.
    const auto until = std::chrono::steady_clock::now() + kEventually;
    // Polls every 20 ms, and a window manager that exits ends the wait at once with its log.
    while (run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") == std::string::npos) {
      if (std::chrono::steady_clock::now() > until || !window_manager_.running()) {
        error_ = "metacity did not start: " + test_support::read_text(wm_log);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ok_ = true;
}

// The window manager is stopped first, while its X server is still running.
XSession::~XSession() {
  window_manager_.terminate();
  server_.terminate();
}

// stderr is not captured and the exit status is dropped; if popen fails, an empty string comes
// back.
std::string XSession::run(const std::string& command) const {
  const std::string full = "DISPLAY=" + display_ + " " + command;
  std::string out;
  if (FILE* pipe = popen(full.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

void XSession::close_window(const std::string& title) const {
  if (has_window_manager()) {
    run("timeout 60 wmctrl -c '" + title + "'");
    return;
  }
  // The first id that xdotool prints is read as decimal. No match reads as 0, and nothing is sent
  // in that case.
  const ::Window window = std::strtoul(
      run("timeout 60 xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1").c_str(), nullptr, 10);
  Display* display = XOpenDisplay(display_.c_str());
  if (!display || !window) {
    if (display) XCloseDisplay(display);
    return;
  }
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent to the window with an empty
  // event mask so that it goes to the client that owns the window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);  // flushes the message
}

void XSession::paint_root(unsigned rgb_hex) const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return;
  const ::Window root = DefaultRootWindow(display);
  XColor colour{};
  // Each 8-bit channel is widened to 16 bits by multiplying by 0x101, so 0xff becomes 0xffff and
  // 0x80 becomes 0x8080.
  colour.red = static_cast<unsigned short>(((rgb_hex >> 16) & 0xff) * 0x101);
  colour.green = static_cast<unsigned short>(((rgb_hex >> 8) & 0xff) * 0x101);
  colour.blue = static_cast<unsigned short>((rgb_hex & 0xff) * 0x101);
  XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
  XSetWindowBackground(display, root, colour.pixel);
  XClearWindow(display, root);
  XCloseDisplay(display);  // flushes the requests
}

bool XSession::seen(const std::string& id) const {
  if (run("xwininfo -id " + id).find("Map State: IsViewable") == std::string::npos) return false;
  // A window made fully transparent is mapped but not seen.
  const std::string opacity = run("xprop -id " + id + " _NET_WM_WINDOW_OPACITY");
  const auto value = opacity.find(" = ");
  // The number after " = " is read with base 0, and only a value of 0 counts as unseen; a window
  // without the property is seen.
  return value == std::string::npos || std::strtoul(opacity.c_str() + value + 3, nullptr, 0) != 0;
}

std::optional<std::string> XSession::viewable_window(const std::string& title) const {
  // xdotool already keeps only visible windows; each id is checked again for opacity, and the
  // first one that is seen wins.
  std::istringstream ids(run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
  for (std::string id; ids >> id;) {
    if (seen(id)) return id;
  }
  return std::nullopt;
}

std::optional<std::chrono::milliseconds> XSession::wait_viewable(const std::string& title,
                                                                 std::chrono::milliseconds timeout) const {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < timeout) {
    if (viewable_window(title)) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return std::nullopt;
}

std::optional<ShowingTime> XSession::wait_shown(const std::string& title,
                                                std::chrono::steady_clock::time_point since,
                                                std::chrono::milliseconds timeout) const {
  using Clock = std::chrono::steady_clock;
  // Each poll brackets the moment it looked: a change it saw happened before the
  // poll ended, one it did not see happened after the poll began.
  Clock::time_point absent_before = since;         // began the last poll without the window
  std::optional<Clock::time_point> created_by;     // ended the first poll with it
  std::optional<Clock::time_point> hidden_before;  // began the last poll with it hidden
  const auto until = Clock::now() + timeout;
  while (Clock::now() < until) {
    const auto began = Clock::now();
    // Unlike viewable_window, this search also finds unmapped windows, so the window's creation is
    // noticed before it is shown.
    std::istringstream ids(run("xdotool search --name '^" + title + "$' 2>/dev/null"));
    bool found = false;
    bool viewable = false;
    for (std::string id; ids >> id;) {
      found = true;
      viewable = viewable || seen(id);
    }
    const auto ended = Clock::now();
    if (!found) {
      absent_before = began;
    } else {
      if (!created_by) created_by = ended;
      if (!viewable) hidden_before = began;
    }
    if (viewable) {
      auto ms = [](Clock::duration d) {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(d),
                        std::chrono::milliseconds(0));
      };
      // Example with since at 0: polls at 0–5 ms (absent), 30–36 (hidden), 60–66 (hidden) and
      // 90–96 (seen) give created_by 36, hidden_before 60 and absent_before 0. That yields
      // at_least = 60 − 36 = 24 ms and at_most = 96 − 0 = 96 ms. ms clamps a negative difference
      // to 0.
      return ShowingTime{hidden_before ? ms(*hidden_before - *created_by) : std::chrono::milliseconds(0),
                         ms(ended - absent_before)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return std::nullopt;
}

}  // namespace shell::testing
