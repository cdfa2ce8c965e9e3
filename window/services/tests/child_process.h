// Runs part of a test in a forked child process, for what must not touch the
// test process itself: resource limits, signal dispositions, another user, a
// read that might never end.
//
//   const auto child = run_in_child([] { return std::string("done"); });
//   EXPECT_EQ(child.ending, "exited 0");
//   EXPECT_EQ(child.output, "done");
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace services::testing {

struct ChildResult {
  // "exited <code>" or "killed by <signal name>".
  std::string ending;
  // What the job returned.
  std::string output;
};

// Runs `job` in a child that the alarm ends after `seconds`; an exception that
// leaves the job ends the child as it would end the program.
inline ChildResult run_in_child(const std::function<std::string()>& job, unsigned seconds = 60) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {"no pipe", ""};
  const pid_t pid = ::fork();
  if (pid < 0) return {"no fork", ""};
  if (pid == 0) {
    ::close(pipe_ends[0]);
    ::alarm(seconds);
    std::string output;
    try {
      output = job();
    } catch (...) {
      std::terminate();  // never back into the test's own code
    }
    for (std::size_t at = 0; at < output.size();) {
      const ssize_t n = ::write(pipe_ends[1], output.data() + at, output.size() - at);
      if (n <= 0) ::_exit(100);
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  ChildResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.ending = WIFEXITED(status) ? "exited " + std::to_string(WEXITSTATUS(status))
                                    : std::string("killed by ") + ::strsignal(WTERMSIG(status));
  return result;
}

// Limits the address space of this process (a child's) to what it uses now
// and `margin` bytes more, so that an allocation beyond fails.
inline void limit_address_space(std::size_t margin) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const rlim_t bytes = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + margin;
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

// Runs `job` in a child with an alarm of 20 s and 256 MiB of address space to
// spare: a read that never ends or fills the memory ends the child, not the
// test run.
inline ChildResult run_contained(const std::function<std::string()>& job) {
  return run_in_child(
      [&job] {
        limit_address_space(std::size_t{256} << 20);
        return job();
      },
      20);
}

inline constexpr uid_t kNobody = 65534;

// Makes this process (a child's) the user nobody, for good; whether it could.
inline bool become_nobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// Runs `job` in a child as an ordinary user, for what depends on permission
// bits, which root passes whatever they say: as the test's own user, or, when
// the tests run as root, as nobody, who is given `folder` first. Before the
// job the child makes sure that the bits bind it (a file of its own in
// `folder` that none may read cannot be opened), so that a case never passes
// without having checked; otherwise it answers why not instead.
inline ChildResult run_as_ordinary_user(const std::filesystem::path& folder,
                                        const std::function<std::string()>& job) {
  const bool root = ::geteuid() == 0;
  if (root && ::chown(folder.c_str(), kNobody, kNobody) != 0) return {"no chown", ""};
  return run_in_child([&]() -> std::string {
    if (root && !become_nobody()) return "could not become nobody";
    const auto probe = folder / ".unreadable-probe";
    const int created = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    if (created < 0) return "could not make a probe in the folder";
    ::close(created);
    const int opened = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const bool bound = opened < 0 && errno == EACCES;
    if (opened >= 0) ::close(opened);
    ::unlink(probe.c_str());
    return bound ? job() : "permission bits do not bind this user";
  });
}

}  // namespace services::testing
