/*
 * Tests the link between the window services and the core. It covers parse_port's reading of
 * port-file text, parse_response's reading of a reply in its object and array forms, the request
 * lines, and core_request itself. core_request is run against a fake core started for each
 * request, a bare loopback listener, or a missing or odd port file. The fixture starts a FakeCore
 * on a script, times one core_request, stops the core and only then reads the request log it
 * wrote. The port-file tests poll a listener with a zero time-out to see whether a connection was
 * made at all.
 */
#include "window/services/core_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/core_port.h"
#include "window/services/tests/child_process.h"
#include "window/services/tests/fake_core.h"

namespace services {
namespace {

namespace fs = std::filesystem;

// Each case pairs the raw file text with the expected port or nullopt. Surrounding padding is
// trimmed and one leading plus sign is allowed. Leading zeros, however many, still give the value.
// A value past 65535, any minus sign, a doubled sign, inner spaces or trailing junk fails.
TEST(CorePort, ParsesTrimmedDecimalPorts) {
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {
      {" 5123\r\n", 5123},
      {"+5123", 5123},
      {"00080", 80},
      {"65535", 65535},
      {"0", 0},
      {"000000000000000000000000080", 80},
      {"\t\xc2\x85\xc2\xa0\xe2\x80\xa8\xe3\x80\x80"
       "42\xe2\x80\xa9\xe1\x9a\x80\x0b\x0c",
       42},
      {"65536", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-5123", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-0", std::nullopt},
      {"++5", std::nullopt},
      {"+-5", std::nullopt},
      {"51 23", std::nullopt},
      {"5123x", std::nullopt},
      {"\xef\xbc\x95\xef\xbc\x91", std::nullopt},  // full-width digits
      {"", std::nullopt},
      {" \r\n\t", std::nullopt},
      {"\xef\xbb\xbf"
       "5123",
       std::nullopt},                      // a byte-order mark is not white space
      {"5123\xe2\x80\x8b", std::nullopt},  // nor is a zero-width space
      {"+ 5", std::nullopt},
      {"\xc0\xa0"
       "5123",
       std::nullopt},                  // an overlong no-break space is ill-formed, not white space
      {"5123\xe3\x80", std::nullopt},  // nor is a cut ideographic space
  };
  for (const auto& [text, port] : cases) {
    // Copying into std::string lets PrintToString show the escaped bytes, so a failing case names
    // its text in the log.
    EXPECT_EQ(parse_port(text), port) << ::testing::PrintToString(std::string(text));
  }
}

// The object form has named keys in any order, while the array form is positional in the order ok,
// phase, model, model_percent, hotkey_backend, can_paste, update_available, version (compare the
// two parses of `full`). A trailing line feed or CRLF and surrounding blanks are allowed.
TEST(CoreResponse, ReadsBothForms) {
  Response idle{.ok = true, .phase = "idle", .model = "ready"};
  EXPECT_EQ(parse_response("{\"ok\":true,\"phase\":\"idle\",\"model\":\"ready\"}\n"), idle);
  EXPECT_EQ(parse_response("{\"ok\":true,\"phase\":\"idle\",\"model\":\"ready\"}"), idle);
  EXPECT_EQ(parse_response("{\"ok\":true}\r\n"), Response{.ok = true});
  EXPECT_EQ(parse_response(" \t{\"ok\":false} \n"), Response{.ok = false});
  // Unknown keys are skipped whatever they hold: nested arrays and null, a lone surrogate escape,
  // a repeated key, and "OK", which differs from "ok" only in case.
  EXPECT_EQ(parse_response(R"({"ok":true,"extra":{"a":[1,2,{"b":null}]},"extra":"\ud800","OK":1})"),
            Response{.ok = true});
  // A null value reads as if the key were absent.
  EXPECT_EQ(parse_response(R"({"ok":true,"phase":null,"model_percent":null,"can_paste":null})"),
            Response{.ok = true});
  EXPECT_EQ(parse_response(R"({"ok":true,"model_percent":100})")->model_percent, 100);
  // 255 is accepted, so model_percent is bounded by its byte range, not by 100; 256 is refused
  // below.
  EXPECT_EQ(parse_response(R"({"ok":true,"model_percent":255})")->model_percent, 255);
  EXPECT_EQ(parse_response(R"({"ok":true,"model_percent":0})")->model_percent, 0);

  const Response full{.ok = true,
                      .phase = "listening",
                      .model = "downloading",
                      .model_percent = 42,
                      .hotkey_backend = "evdev",
                      .can_paste = false,
                      .update_available = "1.2.3",
                      .version = "v\xc3\xa9"};
  EXPECT_EQ(parse_response(R"({"version":"v\u00e9","update_available":"1.2.3","can_paste":false,)"
                           R"("hotkey_backend":"evdev","model_percent":42,"model":"downloading",)"
                           R"("phase":"listening","ok":true})"),
            full);
  EXPECT_EQ(parse_response(R"([true,"listening","downloading",42,"evdev",false,"1.2.3","v\u00e9"])"), full);
  EXPECT_EQ(parse_response("[true]"), Response{.ok = true});
  // In the array form a null slot leaves its field empty while later slots still fill theirs:
  // model is set, phase stays empty.
  EXPECT_EQ(parse_response(R"([true,null,"ready"])"), (Response{.ok = true, .model = "ready"}));
}

// Refused: empty or blank lines, trailing data, a byte-order mark, a missing, null or non-boolean
// ok, and a repeated known key (even after a null). Also refused: wrong value types, a percent
// outside 0..255 or written with a fraction or exponent, a lone surrogate in a known field,
// trailing commas anywhere, and any top-level value other than an object or array.
TEST(CoreResponse, RefusesEverythingElse) {
  for (std::string_view line : {
           "",
           "\n",
           " \r\n",
           "{\"ok\":true} x",
           "{\"ok\":true}{}",
           "\xef\xbb\xbf{\"ok\":true}",
           "{\"phase\":\"idle\"}",
           "{\"OK\":true}",
           "{}",
           "{\"ok\":true,\"ok\":true}",
           "{\"ok\":true,\"phase\":null,\"phase\":\"idle\"}",
           "{\"ok\":null}",
           "{\"ok\":1}",
           "{\"ok\":\"true\"}",
           "{\"ok\":true,\"model_percent\":256}",
           "{\"ok\":true,\"model_percent\":-1}",
           "{\"ok\":true,\"model_percent\":100.0}",
           "{\"ok\":true,\"model_percent\":1e2}",
           "{\"ok\":true,\"model_percent\":\"100\"}",
           "{\"ok\":true,\"phase\":1}",
           "{\"ok\":true,\"phase\":\"\\ud800\"}",
           "{\"ok\":true,\"can_paste\":0}",
           "{\"ok\":true,\"version\":[]}",
           "{\"ok\":true,}",
           "[]",
           "[null]",
           "[true,null,null,null,null,null,null,null,null]",
           "[true,]",
           "\"ok\"",
           "true",
           "null",
           "1",
           "{\"ok\":true,\"x\":[1,]}",
       }) {
    EXPECT_FALSE(parse_response(line)) << ::testing::PrintToString(std::string(line));
  }
  // Eight array slots parse while nine fail above, so the array form holds at most the eight
  // fields of Response.
  EXPECT_TRUE(parse_response("[true,null,null,null,null,null,null,null]"));
}

TEST(CoreLink, RequestLinesAreCompactJson) {
  // The expected sizes check that there are no spaces: {"cmd":"status"} is 16 bytes, plus the line
  // feed makes 17; {"cmd":"check-update"} is 22, plus one makes 23.
  EXPECT_EQ(request_line(CoreCommand::Status), "{\"cmd\":\"status\"}\n");
  EXPECT_EQ(request_line(CoreCommand::Reload), "{\"cmd\":\"reload\"}\n");
  EXPECT_EQ(request_line(CoreCommand::CheckUpdate), "{\"cmd\":\"check-update\"}\n");
  EXPECT_EQ(request_line(CoreCommand::Status).size(), 17u);
  EXPECT_EQ(request_line(CoreCommand::CheckUpdate).size(), 23u);
}

// Each ask() starts a fresh FakeCore in the same temporary folder; FakeCore removes the previous
// port file and request log before it spawns.
class CoreLinkWithFakeCore : public ::testing::Test {
 protected:
  // Only core_request is timed, not the fake core's start-up or stop. stop() sends SIGTERM and
  // waits for the exit before the log is read, so every request line the core wrote is in the
  // file.
  std::optional<Response> ask(const std::vector<std::string>& script,
                              CoreCommand command = CoreCommand::Status) {
    testing::FakeCore core(PELL_FAKE_CORE, folder.path(), script);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function whose result is not
    // void.
    EXPECT_TRUE(core.running());
    const auto start = std::chrono::steady_clock::now();
    auto response = core_request(folder.path(), command);
    request_time = std::chrono::steady_clock::now() - start;
    core.stop();
    requests = core.requests();
    return response;
  }
  test_support::TempFolder folder;
  std::vector<std::string> requests;
  std::chrono::steady_clock::duration request_time{};  // of the last core_request
};

TEST_F(CoreLinkWithFakeCore, ParsesTheFirstReplyLine) {
  const Response idle{.ok = true, .phase = "idle", .model = "ready"};
  // "reply" makes the fake core write the text and a line feed, then close.
  EXPECT_EQ(ask({R"(reply {"ok":true,"phase":"idle","model":"ready"})"}), idle);
  // The fake core logs each request without its line feed, so this checks that exactly one compact
  // request line was sent.
  EXPECT_EQ(requests, std::vector<std::string>{R"({"cmd":"status"})"});

  EXPECT_EQ(ask({R"(send {"ok":true,"phase":"idle","model":"ready"})"}), idle);  // no line feed, then close
  // Only the first line counts: its CRLF ending is accepted and the second line is never parsed.
  EXPECT_EQ(ask({R"(send {"ok":true,"phase":"idle","model":"ready"}\r\n{"ok":false}\n)"}), idle);
  // Whatever follows the first line feed is ignored, even if it is not JSON.
  EXPECT_EQ(ask({R"(send {"ok":true}\nnot json at all)"}), Response{.ok = true});
  EXPECT_EQ(ask({R"(hang {"ok":true}\n)"}), Response{.ok = true});  // line ends, connection stays open
}

// Reload and CheckUpdate wait for and parse a reply just as Status does, here in the array form.
TEST_F(CoreLinkWithFakeCore, ReloadAndCheckUpdateAwaitTheReplyToo) {
  EXPECT_EQ(ask({"reply [false]"}, CoreCommand::Reload), Response{.ok = false});
  EXPECT_EQ(requests, std::vector<std::string>{R"({"cmd":"reload"})"});
  EXPECT_EQ(ask({"reply [true]"}, CoreCommand::CheckUpdate), Response{.ok = true});
  EXPECT_EQ(requests, std::vector<std::string>{R"({"cmd":"check-update"})"});
}

TEST_F(CoreLinkWithFakeCore, BadRepliesAreNoResponse) {
  // A connection closed with nothing written gives no response.
  EXPECT_FALSE(ask({"close"}));
  EXPECT_FALSE(ask({"reply {\"ok\":true} x"}));
  EXPECT_FALSE(ask({"reply {\"phase\":\"idle\"}"}));
  // The fake core turns \xff in its script into a raw byte, so the reply carries that byte inside
  // a string.
  EXPECT_FALSE(ask({"reply {\"ok\":true,\"phase\":\"\\xff\"}"}));  // not UTF-8
  EXPECT_FALSE(ask({"send {\"ok\":true}\\xc3"}));                  // cut in a UTF-8 sequence
}

TEST_F(CoreLinkWithFakeCore, ACoreThatNeverAnswersIsCutOff) {
  // Plain "hang" writes nothing; the second writes half a line with no line feed. Both keep the
  // connection open, so only the link's own time-outs end the request.
  for (const char* script : {"hang", "hang {\"ok\":true"}) {
    EXPECT_FALSE(ask({script}));
    // Cut off by the link's own time-outs; the margin is for a loaded machine.
    EXPECT_LT(request_time, kConnectTimeout + kExchangeTimeout + std::chrono::seconds(3)) << script;
  }
}

TEST_F(CoreLinkWithFakeCore, LongRepliesUpToTheLimitAreRead) {
  // Builds a reply line of exactly line_size bytes, counting the line feed that "reply" adds. The
  // head is 22 bytes and the closing quote, brace and line feed are 3, so line_size - 25 'v's fill
  // the rest.
  const auto reply_of = [](std::size_t line_size) {
    const std::string head = "{\"ok\":true,\"version\":\"";
    return "reply " + head + std::string(line_size - head.size() - 3, 'v') + "\"}";
  };
  auto response = ask({reply_of(kMaxReplyLine)});  // exactly the limit with its line feed
  ASSERT_TRUE(response);
  // The version holds only the 'v's: kMaxReplyLine - 22 - 3.
  EXPECT_EQ(response->version->size(), kMaxReplyLine - 25);
  // One byte more and the whole reply is refused, not cut to the limit.
  EXPECT_FALSE(ask({reply_of(kMaxReplyLine + 1)}));
}

// Nothing to reach: no port file in the folder, a folder that does not exist, port 0, and a port
// that was bound and then freed.
TEST(CoreLink, NoPortFileOrNobodyListeningIsNoResponse) {
  test_support::TempFolder folder;
  EXPECT_FALSE(core_request(folder.path(), CoreCommand::Status));
  EXPECT_FALSE(core_request(folder.path() / "absent", CoreCommand::Status));

  // Port 0 parses (see above) yet gives no response.
  test_support::write_text(folder.path() / "pell.port", "0");
  EXPECT_FALSE(core_request(folder.path(), CoreCommand::Status));

  // A port that nothing listens on: bind one, then let it go.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads which
  // one. After close nothing listens there.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  test_support::write_text(folder.path() / "pell.port", std::to_string(ntohs(address.sin_port)));
  EXPECT_FALSE(core_request(folder.path(), CoreCommand::Status));
}

// A listening socket on a free loopback port, which nothing answers: the
// backlog takes the connections.
struct Listener {
  int fd = -1;
  std::string port;
};

// The port string stays empty if bind, listen or getsockname fails; the fd is returned either way.
// A backlog of 8 holds connections that nobody accepts.
Listener listen_on_loopback() {
  Listener listener;
  listener.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(listener.fd, 8) == 0 &&
      ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    listener.port = std::to_string(ntohs(address.sin_port));
  }
  return listener;
}

TEST(CoreLink, ABadPortFileMakesNoConnection) {
  test_support::TempFolder folder;
  const auto [listener, port] = listen_on_loopback();
  ASSERT_FALSE(port.empty());

  // Each text holds the real port plus a fault that a lenient parser might skip past. Polling the
  // listener afterwards shows that no connection was even attempted, not merely that no reply
  // came.
  const std::string bad_files[] = {port + "x",        "-" + port,    "++" + port,  "\xef\xbb\xbf" + port,
                                   port + " " + port, port + "\xff", "\xff" + port};
  for (const std::string& text : bad_files) {
    test_support::write_text(folder.path() / "pell.port", text);
    EXPECT_FALSE(core_request(folder.path(), CoreCommand::Status));
    pollfd entry{.fd = listener, .events = POLLIN, .revents = 0};
    // POLLIN on a listening socket means a connection waits in the backlog; 0 means none came in.
    EXPECT_EQ(::poll(&entry, 1, 0), 0) << "a connection came for " << ::testing::PrintToString(text);
  }
  // The same listener does see a well-formed port's connection.
  test_support::write_text(folder.path() / "pell.port", " " + port + "\r\n");
  // The padded text is trimmed and the connection lands in the backlog. Since nothing accepts or
  // answers it, the request times out with no response.
  EXPECT_FALSE(core_request(folder.path(), CoreCommand::Status));  // accepted by the backlog, never answered
  pollfd entry{.fd = listener, .events = POLLIN, .revents = 0};
  EXPECT_EQ(::poll(&entry, 1, 0), 1);
  ::close(listener);
}

// A symlink to an endless device, a FIFO, and a file one byte over kMaxPortFileBytes give no
// connection. A file of exactly that size still connects.
TEST(CoreLink, APortFileThatIsNoPlainFileOfSensibleSizeMakesNoConnection) {
  const auto [listener, port] = listen_on_loopback();
  ASSERT_FALSE(port.empty());
  // The port, then white space up to `size` bytes.
  const auto padded = [&port](std::size_t size) {
    std::string text = port;
    // Padding with spaces, which parse_port trims, makes the size the only difference between the
    // last two cases.
    text.resize(size, ' ');
    return text;
  };

  struct Case {
    std::string name;
    std::function<void(const fs::path& file)> make;
    // Whether a connection is expected at the listener afterwards.
    bool connects;
  };
  const Case cases[] = {
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, false},
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
      {"one byte over the bound",
       [&](const fs::path& file) { test_support::write_text(file, padded(kMaxPortFileBytes + 1)); }, false},
      {"just the bound",
       [&](const fs::path& file) { test_support::write_text(file, padded(kMaxPortFileBytes)); }, true},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case, so a FIFO or symlink from one case never meets the next.
    test_support::TempFolder folder;
    c.make(folder.path() / "pell.port");
    // core_request runs in a child through run_contained, whose ending and output are checked.
    // Even for the FIFO and /dev/zero the child exits with status 0 and reports no answer.
    const auto child = testing::run_contained(
        [&] { return std::string(core_request(folder.path(), CoreCommand::Status) ? "answer" : "none"); });
    EXPECT_EQ(child.ending, "exited 0") << c.name;
    EXPECT_EQ(child.output, "none") << c.name;
    pollfd entry{.fd = listener, .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&entry, 1, 0), c.connects ? 1 : 0) << c.name;
    // Accepting and closing drains the pending connection, so a later case's poll starts from an
    // empty backlog.
    if (c.connects) ::close(::accept(listener, nullptr, nullptr));
  }
  ::close(listener);
}

}  // namespace
}  // namespace services
