// The views and the actions against a running core: the fake core, a Linux
// program, at the other end of the real core link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "window/services/tests/fake_core.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/settings_actions.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/tests/page_fixture.h"
#include "window/src/page/welcome_view.h"
#include "window/tests/fake_window.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using testing::PageFixture;
using testing::sample_settings;

// Tests pass with_core_link(), so requests travel the real link to the FakeCore started in data().
class LiveCore : public PageFixture {};

// The fake core has one scripted reply. settings sends exactly one status request, the reply's
// phase and model fill the status row, and update_available becomes the update row's detail.
TEST_F(LiveCore, TheSettingsViewShowsTheCoreAndItsUpdate) {
  services::testing::FakeCore core(
      PELL_FAKE_CORE, data(),
      {R"(reply {"ok":true,"phase":"listening","model":"loading","update_available":"0.3.0"})"});
  ASSERT_TRUE(core.running());
  auto answer = settings(state(), with_core_link());
  ASSERT_TRUE(answer);
  EXPECT_THAT(*answer,
              ::testing::HasSubstr(R"j({"kind":"row","title":"Pell · listening (loading)","detail":null,)j"));
  EXPECT_THAT(*answer, ::testing::HasSubstr(R"("title":"Check for Updates","detail":"0.3.0",)"));
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"status"})"));
}

// The reply's ok is false, yet the welcome still shows the model as ready. One status request and
// one devices call show that a single snapshot was read.
TEST_F(LiveCore, TheWelcomeViewReadsOneSnapshot) {
  services::testing::FakeCore core(
      PELL_FAKE_CORE, data(),
      {R"(reply {"ok":false,"model":"ready","model_percent":37,"hotkey_backend":"linux-x11"})"});
  ASSERT_TRUE(core.running());
  devices = {{"mic-a", "Mic A"}};
  const auto answer = welcome(state(), with_core_link());
  ASSERT_TRUE(answer);
  EXPECT_THAT(*answer,
              ::testing::HasSubstr(R"("modelDetail":"Ready, offline.","modelReady":true,"modelPercent":37,)"
                                   R"("micTitle":"Microphone","micDetail":"Mic A","micReady":true,)"
                                   R"("shortcutTitle":"Shortcut","shortcutDetail":"Right Alt · X11",)"
                                   R"("shortcutReady":true,)"));
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"status"})"));
  EXPECT_THAT(calls, ElementsAre("devices"));
}

TEST_F(LiveCore, FinishWelcomeRecordsItReloadsAndClosesTheWindow) {
  services::testing::FakeCore core(PELL_FAKE_CORE, data(), {R"(reply {"ok":true})"});
  ASSERT_TRUE(core.running());
  services::Settings before = sample_settings();
  before.welcomed = false;
  save(before);

  auto window = std::make_shared<testing::FakeWindow>();
  const PageCommands commands = page_command_bodies(with_core_link(), no_first_showing);
  EXPECT_EQ(invoke(commands, "finish_welcome", "{}", shell::Window(window)), null_answer());
  // The record equals sample_settings again, so finish_welcome changed only welcomed. The reload
  // is sent before the close.
  EXPECT_EQ(saved_settings(), sample_settings());
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"reload"})"));
  EXPECT_THAT(window->operations(), ElementsAre("close"));
}

// The toggle saves and reloads. check-updates sends only check-update. pill:left fails in
// apply_action before any save, so the core sees just two requests.
TEST_F(LiveCore, ActTalksToIt) {
  services::testing::FakeCore core(PELL_FAKE_CORE, data(), {R"(reply {"ok":true})"});
  ASSERT_TRUE(core.running());
  const PageCommands commands = page_command_bodies(with_core_link(), no_first_showing);
  EXPECT_EQ(invoke(commands, "act", R"({"action":"toggle:muted"})"), null_answer());
  EXPECT_EQ(invoke(commands, "act", R"({"action":"check-updates"})"), null_answer());
  EXPECT_EQ(invoke(commands, "act", R"({"action":"pill:left"})"),
            Answer(std::unexpected("unknown pill option: left")));
  EXPECT_THAT(core.requests(), ElementsAre(R"({"cmd":"reload"})", R"({"cmd":"check-update"})"));
  EXPECT_TRUE(saved_settings().muted);

  // With the core gone, the toggle still saves, flipping muted back, and act answers null because
  // tell_core ignores the missing reply.
  core.stop();
  EXPECT_EQ(invoke(commands, "act", R"({"action":"toggle:muted"})"), null_answer())
      << "a core that is gone is fine";
  EXPECT_FALSE(saved_settings().muted);
}

}  // namespace
}  // namespace window
