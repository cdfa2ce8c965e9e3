// A data folder of its own and scripted services for the page commands, so
// that one test decides what the core answers, which microphones are plugged
// in, what the clock reads and whether the clipboard works.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "testing/file_text.h"
#include "testing/temp_folder.h"
#include "window/services/core_link.h"
#include "window/services/settings.h"
#include "window/services/settings_file.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"
#include "words/src/lib/words.h"

namespace window::testing {

inline std::string core_command_name(services::CoreCommand command) {
  switch (command) {
    case services::CoreCommand::Status:
      return "status";
    case services::CoreCommand::Reload:
      return "reload";
    case services::CoreCommand::CheckUpdate:
      return "check-update";
  }
  return "?";
}

using test_support::read_text;
using test_support::write_text;

// Preferences unlike the defaults, so that a test sees which field an action
// changed and that the carried ones come back as they were.
inline services::Settings sample_settings() {
  services::Settings settings = services::default_settings();
  settings.shortcut = {"fn", 3, 7};
  settings.shortcut_mode.reset();
  settings.polish = true;
  settings.paragraphs_always = {"Notes"};
  settings.mic = "usb";
  settings.words = {"Ardwin"};
  settings.heard = {{"pel", "Pell"}};
  settings.pill = "top";
  settings.updates = false;
  settings.welcomed = true;
  return settings;
}

class PageFixture : public ::testing::Test {
 protected:
  PageFixture() { use_language("en"); }

  void use_language(std::string_view lang) {
    AppState state;
    state.dirs.history_dir = data_.path();
    state.dirs.settings_dir = data_.path();
    state.dirs.log_dir = data_.path() / "Logs";
    state.dirs.port_dir = data_.path();
    state.ui_words = words::load_words("pell", lang);
    managed_ = std::move(state);
  }

  const AppState& state() const { return *std::any_cast<AppState>(&managed_); }
  AppState& mutable_state() { return *std::any_cast<AppState>(&managed_); }
  const std::filesystem::path& data() const { return data_.path(); }
  std::filesystem::path settings_file() const { return data_.path() / "settings.json"; }

  // The services as scripted by the members below; every use is logged in `calls`.
  PageServices scripted() {
    PageServices services;
    services.core_request = [this](const std::filesystem::path& folder, services::CoreCommand command) {
      EXPECT_EQ(folder, data_.path());
      log_call(core_command_name(command));
      return core_reply;
    };
    services.list_input_devices = [this] {
      log_call("devices");
      return devices;
    };
    services.copy_to_clipboard = [this](std::string_view text) -> std::expected<void, std::string> {
      log_call("clipboard");
      if (!clipboard_error.empty()) return std::unexpected(clipboard_error);
      clipboard = std::string(text);
      return {};
    };
    services.open_web_page = [this](std::string_view address) { log_call("open " + std::string(address)); };
    services.clock = [this] { return now; };
    return services;
  }

  // The scripted services with the real core link, for a fake core in the data folder.
  PageServices with_core_link() {
    PageServices services = scripted();
    services.core_request = services::core_request;
    return services;
  }

  services::Settings saved_settings() const { return services::load_settings(data_.path()); }
  void save(const services::Settings& settings) {
    ASSERT_TRUE(services::save_settings(data_.path(), settings, services::SettingsSource::File));
  }

  // The `ready` body: it belongs to the window's first showing, which these tests have not got.
  static Answer no_first_showing(const shell::Window&) {
    return std::unexpected(std::string("no window to show"));
  }

  // Runs one page call through the dispatcher; the answer, or the error text.
  Answer invoke(const PageCommands& commands, std::string command, std::string args = "{}",
                shell::Window window = {}) {
    Answer result = std::unexpected(std::string("not answered"));
    shell::Invoke call;
    call.command = std::move(command);
    call.args_json = std::move(args);
    call.window = std::move(window);
    call.managed = &managed_;
    call.responder = shell::Responder([&result](bool ok, std::string text) {
      result = ok ? Answer(std::move(text)) : Answer(std::unexpected(std::move(text)));
    });
    EXPECT_TRUE(dispatch_invoke(call, commands));
    return result;
  }

  // The views ask the core and list the devices on two threads at once.
  void log_call(std::string call) {
    const std::lock_guard lock(calls_mutex_);
    calls.push_back(std::move(call));
  }

  std::optional<services::Response> core_reply;
  std::vector<services::InputDevice> devices;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1'800'000'000);
  std::string clipboard_error;
  std::optional<std::string> clipboard;
  std::vector<std::string> calls;

 private:
  std::mutex calls_mutex_;
  test_support::TempFolder data_;
  std::any managed_;
};

}  // namespace window::testing
