/*
 * Tests dispatch_invoke against a PageCommands table whose seven bodies only record their name and
 * input and return fixed JSON, so each test sees which body ran, with what, and what the responder
 * was told. DispatchTest::call builds a shell::Invoke from a command name, optional argument JSON,
 * the fixture's AppState (held in a std::any) and a FakeWindow, runs dispatch_invoke, and gathers
 * the handled flag, every responder call and the bodies run. The tests cover routing of the exact
 * names, names left to the shell, arguments that cannot be read (refused before any body runs),
 * the signed 64-bit id range, extra and duplicate keys, and the order in which state, window and
 * arguments are obtained.
 */
#include "window/src/page/dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "window/tests/fake_window.h"

namespace window {
namespace {

using ::testing::HasSubstr;

// What one call answered, and which body ran with what.
struct Outcome {
  // Whether dispatch_invoke took the call; when false, call() zeroes answers, and ok and text
  // carry nothing.
  bool handled = false;
  // Every responder call is counted, so a call answered twice shows as 2 rather than hiding behind
  // the last text.
  int answers = 0;
  bool ok = false;
  std::string text;
  std::vector<std::string> ran;  // "body(input)" per body run
};

class DispatchTest : public ::testing::Test {
 protected:
  // Invoke::managed points at this std::any, so the AppState must live inside it; lang is set to
  // "en" so the settings and welcome bodies record a visible input, e.g. "settings(en)".
  DispatchTest() {
    state_ = AppState{};
    std::any_cast<AppState>(&state_)->ui_words.lang = "en";
  }

  // Shared by every body but act: records "name(input)" in ran_ and answers the given JSON as a
  // successful Answer.
  Answer body(const std::string& name, const std::string& input, std::string json) {
    ran_.push_back(name + "(" + input + ")");
    return json;
  }

  // args of std::nullopt gives no JSON at all, which commands needing a key refuse as "raw data";
  // with_state false passes a null managed pointer and with_window false leaves the window unset.
  Outcome call(std::string command, std::optional<std::string> args = "{}", bool with_state = true,
               bool with_window = true) {
    Outcome outcome;
    // Cleared so that outcome.ran lists only the bodies run by this call.
    ran_.clear();
    {
      // The Invoke and its responder live only inside this block, so they are gone before the
      // outcome is returned.
      shell::Invoke invoke;
      invoke.command = std::move(command);
      invoke.args_json = std::move(args);
      // The FakeWindow's label is what finish_welcome and ready record; the routing cases expect
      // "main".
      if (with_window) invoke.window = shell::Window(std::make_shared<testing::FakeWindow>());
      invoke.managed = with_state ? &state_ : nullptr;
      invoke.responder = shell::Responder([&outcome](bool ok, std::string text) {
        ++outcome.answers;
        outcome.ok = ok;
        outcome.text = std::move(text);
      });
      outcome.handled = dispatch_invoke(invoke, commands_);
      if (!outcome.handled) {
        EXPECT_EQ(outcome.answers, 0) << "an unhandled call is left for the shell to answer";
        invoke.responder = shell::Responder();  // the shell answers it; not part of the outcome
        outcome.answers = 0;
      }
    }
    // Copied after the block, once the Invoke is gone.
    outcome.ran = ran_;
    return outcome;
  }

  std::any state_;
  std::vector<std::string> ran_;
  // Built with designated initializers because PageCommands cannot be default-built (see the
  // static_assert below), so all seven bodies must be given.
  const PageCommands commands_{
      .settings = [this](const AppState& s) { return body("settings", s.ui_words.lang, R"({"v":1})"); },
      .welcome = [this](const AppState& s) { return body("welcome", s.ui_words.lang, R"({"w":2})"); },
      .history = [this](const AppState&, const std::string& q) { return body("history", q, "[]"); },
      .act =
          [this](const AppState&, const std::string& a) {
            // act does not go through body(): it records its input and answers an error, so a
            // command's own failure can be checked as the answer.
            ran_.push_back("act(" + a + ")");
            return Answer(std::unexpected("unknown action: " + a));
          },
      .copy_history = [this](const AppState&,
                             std::int64_t id) { return body("copy_history", std::to_string(id), "null"); },
      .finish_welcome = [this](const AppState&,
                               const shell::Window& w) { return body("finish_welcome", w.label(), "null"); },
      .ready = [this](const shell::Window& w) { return body("ready", w.label(), "null"); },
  };
};

// A set of commands is complete when it is built: none can be left out or empty.
static_assert(!std::is_default_constructible_v<PageCommands>);
// A null pointer is refused when compiling; an empty function that reaches run time is refused by
// the test below.
static_assert(!std::is_constructible_v<ReadyBody, std::nullptr_t>);

// Both an empty std::function and a null function pointer throw std::invalid_argument when a
// ReadyBody is built from them.
TEST(CommandBody, RefusesAnEmptyFunction) {
  EXPECT_THROW(ReadyBody(std::function<Answer(const shell::Window&)>()), std::invalid_argument);
  EXPECT_THROW(ReadyBody(static_cast<Answer (*)(const shell::Window&)>(nullptr)), std::invalid_argument);
}

// The history cases show the query reaches the body untouched: surrounding spaces stay, and an
// empty string is still a valid query.
TEST_F(DispatchTest, RoutesTheSevenNamesToTheirBodies) {
  struct Case {
    const char* command;
    const char* args;
    const char* ran;
    const char* answer;
  };
  const Case cases[] = {
      {"settings", "{}", "settings(en)", R"({"v":1})"},
      {"welcome", "{}", "welcome(en)", R"({"w":2})"},
      {"history", R"({"query":"  two words "})", "history(  two words )", "[]"},
      {"history", R"({"query":""})", "history()", "[]"},
      {"copy_history", R"({"id":42})", "copy_history(42)", "null"},
      {"finish_welcome", "{}", "finish_welcome(main)", "null"},
      {"ready", "{}", "ready(main)", "null"},
  };
  for (const Case& c : cases) {
    const Outcome out = call(c.command, c.args);
    EXPECT_TRUE(out.handled) << c.command;
    EXPECT_EQ(out.answers, 1) << c.command;
    EXPECT_TRUE(out.ok) << c.command;
    EXPECT_EQ(out.text, c.answer) << c.command;
    EXPECT_THAT(out.ran, ::testing::ElementsAre(c.ran)) << c.command;
  }
}

// act's error text becomes the answer with ok false, yet the call still counts as handled and is
// answered once.
TEST_F(DispatchTest, ACommandErrorIsTheAnswer) {
  const Outcome out = call("act", R"({"action":"toggle:nothing"})");
  EXPECT_TRUE(out.handled);
  EXPECT_EQ(out.answers, 1);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "unknown action: toggle:nothing");
}

// Names match exactly and with case: surrounding spaces, prefixes, near spellings and "settings"
// followed by an embedded NUL all go unhandled with no body run; the s suffix keeps the NUL and
// "junk" in the string.
TEST_F(DispatchTest, OtherNamesAreLeftToTheShell) {
  using namespace std::string_literals;
  for (const std::string& name : {"Settings"s, "READY"s, " ready"s, "ready "s, "histor"s, "history2"s, ""s,
                                  "app:name"s, "finish-welcome"s, "copyHistory"s, "settings\0junk"s}) {
    // These args hold a valid key for every command, so only the name can explain a miss.
    const Outcome out = call(name, R"({"query":"q","action":"a","id":1})");
    EXPECT_FALSE(out.handled) << '[' << name << ']';
    EXPECT_TRUE(out.ran.empty()) << '[' << name << ']';
  }
}

// Arguments that are not an object count as a missing key; a wrong type names the type found; an
// id written with a fraction or exponent is refused quoting its text; one past either end of the
// int64 range is refused; in every case no body runs.
TEST_F(DispatchTest, RefusesInputsThatCannotBeObtained) {
  struct Case {
    const char* command;
    std::optional<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {"history", "{}", "`query` of command history: the key is missing"},
      {"history", "null", "`query` of command history: the key is missing"},
      {"history", R"(["query"])", "`query` of command history: the key is missing"},
      {"history", R"("query")", "`query` of command history: the key is missing"},
      {"history", R"({"query":null})", "expected a string, found null"},
      {"history", R"({"query":5})", "expected a string, found a number"},
      {"history", R"({"query":["a"]})", "expected a string, found an array"},
      {"history", R"({"Query":"a"})", "the key is missing"},
      {"history", std::nullopt, "raw data"},
      {"act", R"({"query":"toggle:muted"})", "`action` of command act: the key is missing"},
      {"act", R"({"action":true})", "expected a string, found a boolean"},
      {"act", R"({"action":{}})", "expected a string, found an object"},
      {"copy_history", R"({"id":7.0})", "found 7.0"},
      {"copy_history", R"({"id":7e0})", "found 7e0"},
      {"copy_history", R"({"id":1E3})", "found 1E3"},
      {"copy_history", R"({"id":9223372036854775808})", "signed 64-bit range"},
      {"copy_history", R"({"id":18446744073709551616})", "signed 64-bit range"},
      {"copy_history", R"({"id":-9223372036854775809})", "signed 64-bit range"},
      {"copy_history", R"({"id":"7"})", "expected an integer, found a string"},
      {"copy_history", R"({"id":null})", "expected an integer, found null"},
      {"copy_history", "{}", "`id` of command copy_history: the key is missing"},
      {"copy_history", std::nullopt, "raw data"},
  };
  for (const Case& c : cases) {
    // Label for failure messages; "<raw>" marks arguments given as std::nullopt.
    const std::string shown = std::string(c.command) + " " + c.args.value_or("<raw>");
    const Outcome out = call(c.command, c.args);
    EXPECT_TRUE(out.handled) << shown;
    EXPECT_EQ(out.answers, 1) << shown;
    EXPECT_FALSE(out.ok) << shown;
    EXPECT_THAT(out.text, HasSubstr(c.reason)) << shown;
    EXPECT_TRUE(out.ran.empty()) << shown << ": the body must not run";
  }
}

// Both ends of the int64 range and "-0" are accepted; the last check shows the lowest value
// reaches the body unchanged.
TEST_F(DispatchTest, AcceptsEverySigned64BitInteger) {
  for (const char* id : {"-3", "0", "-0", "9223372036854775807", "-9223372036854775808"}) {
    const Outcome out = call("copy_history", std::string(R"({"id":)") + id + "}");
    EXPECT_TRUE(out.ok) << id << ": " << out.text;
  }
  EXPECT_THAT(call("copy_history", R"({"id":-9223372036854775808})").ran,
              ::testing::ElementsAre("copy_history(-9223372036854775808)"));
}

// Keys a command does not read are ignored even when ill-typed, such as id 1.5 for settings; for
// duplicates the last wins, so {"id":"no","id":8} passes 8 and the earlier string raises no error.
TEST_F(DispatchTest, ExtraKeysAreIgnoredAndTheLastDuplicateWins) {
  EXPECT_THAT(call("settings", R"({"action":"toggle:muted","id":1.5})").ran,
              ::testing::ElementsAre("settings(en)"));
  EXPECT_THAT(call("history", R"({"query":"first","x":{"query":"nested"},"query":"last"})").ran,
              ::testing::ElementsAre("history(last)"));
  EXPECT_THAT(call("copy_history", R"({"id":"no","id":8})").ran, ::testing::ElementsAre("copy_history(8)"));
  // The argument keys are looked up in the top-level object only.
  EXPECT_FALSE(call("history", R"({"x":{"query":"nested"}})").ok);
}

// The failure reported is that of the first input missing in each command's order: finish_welcome
// without state and window names the state, and history without state names the state although its
// query is missing too.
TEST_F(DispatchTest, InputsAreObtainedInOrder) {
  // finish_welcome reads the state before the window; ready needs no state.
  Outcome out = call("finish_welcome", "{}", /*with_state=*/false, /*with_window=*/false);
  EXPECT_THAT(out.text, HasSubstr("state"));
  out = call("finish_welcome", "{}", /*with_state=*/true, /*with_window=*/false);
  EXPECT_THAT(out.text, HasSubstr("calling window"));
  EXPECT_TRUE(out.ran.empty());
  out = call("ready", "{}", /*with_state=*/false);
  EXPECT_TRUE(out.ok);
  EXPECT_THAT(out.ran, ::testing::ElementsAre("ready(main)"));
  out = call("ready", "{}", /*with_state=*/true, /*with_window=*/false);
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.ran.empty());
  // history: the state before the query.
  out = call("history", "{}", /*with_state=*/false);
  EXPECT_THAT(out.text, HasSubstr("state"));
  EXPECT_EQ(out.answers, 1);
}

}  // namespace
}  // namespace window
