// The shell on a real X server: serving, the security policy, the invoke
// bridge and the permission check, seen from a test page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/tests/x_session.h"

namespace shell::testing {
namespace {

using test_support::kEventually;
using test_support::read_text;
using test_support::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// One run of the probe program: its exit status and what it wrote to stdout and stderr. The status
// is compared directly with 0 or 101, so an absent status fails those checks.
struct ProbeRun {
  std::optional<int> status;
  std::string out;
  std::string err;
};

class ShellE2E : public ::testing::Test {
 protected:
  // Starts the probe in the given mode and waits for it. An environment from the caller replaces
  // the default DISPLAY entry, which is how the no-display test keeps the display out. HOME always
  // points at a fresh temporary folder, so anything the browser stores lands where the profile
  // test looks, and the session bus is disabled.
  ProbeRun probe(const std::string& mode, std::vector<std::string> environment = {}) {
    if (environment.empty()) environment = {"DISPLAY=" + x.display()};
    environment.push_back("HOME=" + home.path().string());
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    // Bare names are passed the same way the no-display test passes DISPLAY and WAYLAND_DISPLAY,
    // so the probe runs without these variables.
    environment.push_back("XDG_CACHE_HOME");
    environment.push_back("XDG_DATA_HOME");
    Child child = Child::start({SHELL_PROBE, mode}, environment, logs.path() / "out", logs.path() / "err");
    ProbeRun run;
    run.status = child.wait(kEventually);
    run.out = read_text(logs.path() / "out");
    run.err = read_text(logs.path() / "err");
    return run;
  }

  void SetUp() override { ASSERT_TRUE(x.ok()) << x.error(); }

  XSession x{false};
  TempFolder home;
  TempFolder logs;
};

// The csp-unhashed mode clears the page's inline-script hashes, so the inline script is refused
// while the module still runs. With the hashes in place, both run. In neither mode does
// functionRan turn true.
TEST_F(ShellE2E, ThePolicyRefusesUnhashedInlineScriptsAndRunsTheHashedModule) {
  ProbeRun run = probe("csp-unhashed");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(R"({"inline":false,"module":true,"functionRan":false})")) << run.err;

  run = probe("csp");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(R"({"inline":true,"module":true,"functionRan":false})")) << run.err;
}

TEST_F(ShellE2E, TheBridgeServesAndAnswersAsThePageRelies) {
  const ProbeRun run = probe("bridge");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& r = run.out;
  // Serving: the query stays with the page; the own origin; not-found answers.
  EXPECT_THAT(r, HasSubstr(R"("search":"?view=probe&x=1","origin":"pell://localhost")"));
  EXPECT_THAT(r, HasSubstr(R"("page":{"status":200,"type":"text/html","policy":"default-src 'self'; )"));
  EXPECT_THAT(r, HasSubstr(R"(script-src 'self' 'sha256-)"));
  EXPECT_THAT(r, HasSubstr(R"("script":{"status":200,"type":"text/javascript","policy":null)"));
  EXPECT_THAT(r, HasSubstr(R"("missing":{"status":404)"));
  EXPECT_THAT(r, HasSubstr(R"("wrongCase":{"status":404)"));
  // The program's commands: JSON answers, string errors, the managed state.
  EXPECT_THAT(r, HasSubstr(R"("echo":{"ok":{"a":[1,"two",null,{"c":true}]}})"));
  EXPECT_THAT(r, HasSubstr(R"("ordered":{"ok":{"z":1,"a":2,"m":{"y":1,"b":2}}})")) << "key order is kept";
  EXPECT_THAT(r, HasSubstr(R"("echoNoArgs":{"ok":{}})"));
  EXPECT_THAT(r, HasSubstr(R"("echoRaw":{"ok":"raw data"})"));
  EXPECT_THAT(r, HasSubstr(R"("state":{"ok":"probe state"})"));
  // Rejections, unanswered calls, thrown exceptions and unknown names all reach the page as string
  // errors. The probe's silent command answers nothing, and the shell supplies the
  // dropped-without-answer text.
  EXPECT_THAT(r, HasSubstr(R"("fail":{"error":"it failed","type":"string"})"));
  EXPECT_THAT(r,
              HasSubstr(R"("silent":{"error":"the command was dropped without an answer","type":"string"})"));
  EXPECT_THAT(r, HasSubstr(R"("throws":{"error":"it threw","type":"string"})")) << "and the process lives on";
  EXPECT_THAT(r, HasSubstr(R"("unknown":{"error":"command no_such_command not found","type":"string"})"));
  // Names and texts holding a NUL byte are kept whole. The lookup does not stop at the NUL, and
  // the byte comes back escaped in the error or the answer.
  EXPECT_THAT(r, HasSubstr(R"("nulName":{"error":"command echo\u0000junk not found","type":"string"})"));
  EXPECT_THAT(r, HasSubstr(R"("nulBuiltin":{"error":"unknown command app:name\u0000","type":"string"})"));
  EXPECT_THAT(r, HasSubstr(R"("nulError":{"error":"cut\u0000here","type":"string"})"));
  EXPECT_THAT(r, HasSubstr(R"("nulEcho":{"ok":{"a":"x\u0000y"}})"));
  // Built-in commands through the permission data.
  EXPECT_THAT(r, HasSubstr(R"("appName":{"ok":"Pell Settings"})"));
  EXPECT_THAT(r, HasSubstr(R"("appVersion":{"ok":"0.2.0"})"));
  EXPECT_THAT(r, HasSubstr(R"("appIdentifier":{"ok":")"));
  EXPECT_THAT(r, HasSubstr(R"("title":{"ok":"Probe"})"));
  EXPECT_THAT(r, HasSubstr(R"("innerSize":{"ok":{"width":400,"height":300}})"));
  EXPECT_THAT(r, HasSubstr(R"("maximizable":{"ok":false})"));
  EXPECT_THAT(r, HasSubstr(R"("primaryMonitor":{"ok":{"name":)"));
  EXPECT_THAT(r, HasSubstr(R"("granted":{"error":"event:listen is not available in this shell")"));
  EXPECT_THAT(r, HasSubstr(R"("refusedShow":{"error":"window:show not allowed on window \"main\"")"));
  EXPECT_THAT(r, HasSubstr(R"("refusedCreate":{"error":"webview:create-webview-window not allowed)"));
  EXPECT_THAT(r, HasSubstr(R"("unknownBuiltin":{"error":"unknown command window:fly")"));
  // No new window opens, and navigation away is refused: the report comes from the same page.
  EXPECT_THAT(r, HasSubstr(R"("opened":true)"));
  EXPECT_THAT(r, HasSubstr(R"("stayed":"pell://localhost")"));
}

TEST_F(ShellE2E, AHiddenWindowRunsItsPage) {
  const ProbeRun run = probe("hidden");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(R"("appName":{"ok":"Pell Settings"})"));
}

TEST_F(ShellE2E, BuiltinsAreGrantedToTheWindowMainOnly) {
  const ProbeRun run = probe("other-label");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr(R"("appName":{"error":"app:name not allowed on window \"other\"")"));
  EXPECT_THAT(run.out, HasSubstr(R"("echo":{"ok":)")) << "the program's own commands need no grant";
}

TEST_F(ShellE2E, NothingIsStoredInTheBrowserProfile) {
  const ProbeRun run = probe("bridge");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> stored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (entry.is_regular_file()) stored.push_back(entry.path().string());
  }
  EXPECT_THAT(stored, ::testing::IsEmpty());
}

// 101 is the status the probe returns when building the app fails, here because its setup refuses.
// No report JSON reaches stdout.
TEST_F(ShellE2E, AFailingSetupEndsWith101AndTheShellsMessage) {
  const ProbeRun run = probe("setup-fails");
  EXPECT_EQ(run.status, 101);
  EXPECT_THAT(run.err, HasSubstr("setup failed: no window today"));
  EXPECT_THAT(run.out, Not(HasSubstr("{")));
}

TEST_F(ShellE2E, BuildingWithoutADisplayFails) {
  // The environment given replaces the default one, so DISPLAY is not set, and WAYLAND_DISPLAY is
  // named as well.
  const ProbeRun run = probe("bridge", {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.status, 101);
  EXPECT_THAT(run.err, HasSubstr("shell-probe: cannot open display"));
}

}  // namespace
}  // namespace shell::testing
