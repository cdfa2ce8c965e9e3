// A stand-in for the core's end of the local link, for tests.
//
//   pell-fake-core DATA_FOLDER SCRIPT [REQUESTS_FILE]
//
// Listens on an ephemeral port of 127.0.0.1, writes it to DATA_FOLDER/pell.port
// (through a rename, so a reader never sees half a file; its presence means
// ready) and serves one connection at a time. Each connection's request line
// (up to its line feed, or what came within 2 s) is appended as one line to
// REQUESTS_FILE (default DATA_FOLDER/requests.log), and the moment it was
// accepted (steady clock, in microseconds) to REQUESTS_FILE.arrivals, so that a
// test can tell the gaps between requests from the sender's side of the link,
// not from when it happened to look. The n-th connection is
// answered by the n-th line of SCRIPT; the last line serves all later ones.
// Script lines ('#' starts a comment; \n \r \t \\ \xHH are unescaped in TEXT):
//   reply TEXT   write TEXT and a line feed, then close
//   send TEXT    write TEXT exactly (e.g. two lines, or no line feed), then close
//   close        close without writing
//   hang         write nothing and keep the connection open
//   hang TEXT    write TEXT and keep the connection open
// SIGTERM or SIGINT removes pell.port and ends the program with status 0.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void on_signal(int) {
  stop_requested = 1;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    if (e == 'n') {
      out += '\n';
    } else if (e == 'r') {
      out += '\r';
    } else if (e == 't') {
      out += '\t';
    } else if (e == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += e;
    }
  }
  return out;
}

struct Action {
  std::string verb;
  std::string text;
};

std::vector<Action> read_script(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "pell-fake-core: cannot read " << path << "\n";
    std::exit(2);
  }
  std::vector<Action> actions;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    const auto space = line.find(' ');
    Action action{line.substr(0, space), space == std::string::npos ? "" : unescape(line.substr(space + 1))};
    if (action.verb != "reply" && action.verb != "send" && action.verb != "close" && action.verb != "hang") {
      std::cerr << "pell-fake-core: unknown action " << action.verb << "\n";
      std::exit(2);
    }
    actions.push_back(std::move(action));
  }
  if (actions.empty()) {
    std::cerr << "pell-fake-core: empty script\n";
    std::exit(2);
  }
  return actions;
}

// The request line, read for at most two seconds.
std::string read_request(int fd) {
  std::string request;
  for (int waited = 0; waited < 2000 && !stop_requested; waited += 50) {
    pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    char c;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n <= 0 || c == '\n') break;
    request += c;
    waited = 0;
  }
  return request;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: pell-fake-core DATA_FOLDER SCRIPT [REQUESTS_FILE]\n";
    return 2;
  }
  const std::filesystem::path data = argv[1];
  const auto actions = read_script(argv[2]);
  const std::filesystem::path requests_path =
      argc == 4 ? std::filesystem::path(argv[3]) : data / "requests.log";

  struct sigaction action {};
  action.sa_handler = on_signal;  // no SA_RESTART: accept() returns on a signal
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("pell-fake-core: listen");
    return 1;
  }
  const auto port_file = data / "pell.port";
  {
    std::filesystem::create_directories(data);
    const auto temporary = data / "pell.port.fake-core";
    std::ofstream(temporary) << ntohs(address.sin_port) << "\n";
    std::filesystem::rename(temporary, port_file);
  }

  std::vector<int> held;  // connections kept open by "hang"
  for (std::size_t served = 0; !stop_requested; ++served) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      const auto accepted = std::chrono::steady_clock::now().time_since_epoch();
      std::ofstream arrivals(requests_path.string() + ".arrivals", std::ios::app);
      arrivals << std::chrono::duration_cast<std::chrono::microseconds>(accepted).count() << "\n";
    }
    const std::string request = read_request(fd);
    {
      std::ofstream log(requests_path, std::ios::app);
      log << request << "\n";
    }
    const Action& step = actions[std::min(served, actions.size() - 1)];
    if (step.verb == "reply") write_all(fd, step.text + "\n");
    if (step.verb == "send" || step.verb == "hang") write_all(fd, step.text);
    if (step.verb == "hang") {
      held.push_back(fd);
    } else {
      ::close(fd);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(port_file, ignored);
  for (const int fd : held) ::close(fd);
  ::close(listener);
  return 0;
}
