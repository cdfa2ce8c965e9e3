// What the page commands use of the machine beyond the data folder: the core
// link, the capture devices, the clipboard, the browser and the clock. Handed
// to the commands as values, so that tests can put scripted ones in place of
// the system's.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/services/core_link.h"
#include "window/services/input_devices.h"

namespace window {

struct PageServices {
  std::function<std::optional<services::Response>(const std::filesystem::path& port_folder,
                                                  services::CoreCommand command)>
      core_request;
  // Active capture devices, the system's default first.
  std::function<std::vector<services::InputDevice>()> list_input_devices;
  // Replaces the clipboard's content with the text; the error's text otherwise.
  std::function<std::expected<void, std::string>(std::string_view text)> copy_to_clipboard;
  // Opens a web address in the default browser without waiting; never fails.
  std::function<void(std::string_view address)> open_web_page;
  std::function<std::chrono::system_clock::time_point()> clock;
};

}  // namespace window
