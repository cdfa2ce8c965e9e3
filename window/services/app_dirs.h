// The folders of the data that the core keeps and this program works on
// (settings.json, pell.port, History.sqlite). Worked out once at start-up from
// the environment; nothing is created or checked on disk.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Each field is its own std::filesystem::path (native form: bytes on Linux, so
// environment values are carried over exactly). history_dir, settings_dir and
// port_dir are always the data folder; log_dir is the data folder + "Logs".
struct AppDirs {
  std::filesystem::path history_dir;
  std::filesystem::path settings_dir;
  std::filesystem::path log_dir;
  std::filesystem::path port_dir;
};

// Looks a variable up: its raw value, or nothing when it is not set.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The data folder `folder_name` (a plain relative name such as "Pell") inside
// the local application-data folder: LOCALAPPDATA, else <home>/AppData/Local,
// where home is HOME, else USERPROFILE, else ".". A variable is taken only
// when its value counts (text::counting_value), and then unchanged.
AppDirs app_dirs(std::string_view folder_name, const VariableLookup& lookup);

// The same over the process environment.
AppDirs app_dirs(std::string_view folder_name);

}  // namespace services
