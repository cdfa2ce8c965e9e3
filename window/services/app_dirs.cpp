#include "window/services/app_dirs.h"

#include "text/environment.h"

namespace services {
namespace {

std::optional<std::string> counting_value(const VariableLookup& lookup, std::string_view name) {
  return text::counting_value(lookup(name));
}

bool ends_with_separator(const std::string& text) {
  if (text.empty()) return false;
  const char last = text.back();
  return last == '/' || last == static_cast<char>(std::filesystem::path::preferred_separator);
}

// One separator between the parts, none added when the left one ends with a
// separator. Spelled out instead of path::operator/ so that a right part is
// never taken as absolute and the left part is kept byte for byte.
std::string join(const std::string& left, std::string_view right) {
  std::string joined = left;
  if (!ends_with_separator(joined)) joined += static_cast<char>(std::filesystem::path::preferred_separator);
  joined += right;
  return joined;
}

// The path of a UTF-8 text. Through char8_t, since a plain string is taken in
// the ANSI code page on Windows.
std::filesystem::path path_of(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

AppDirs app_dirs(std::string_view folder_name, const VariableLookup& lookup) {
  // The home folder is worked out first, even when LOCALAPPDATA makes it
  // unneeded, so the variables are always read in the same order.
  auto home = counting_value(lookup, "HOME");
  if (!home) home = counting_value(lookup, "USERPROFILE");
  if (!home) home.emplace(1, '.');  // the current working folder

  std::string base;
  if (auto value = counting_value(lookup, "LOCALAPPDATA")) {
    base = *value;
  } else {
    base = join(join(*home, "AppData"), "Local");
  }

  const std::string data = join(base, folder_name);
  return AppDirs{
      .history_dir = path_of(data),
      .settings_dir = path_of(data),
      .log_dir = path_of(join(data, "Logs")),
      .port_dir = path_of(data),
  };
}

AppDirs app_dirs(std::string_view folder_name) {
  return app_dirs(folder_name, text::environment_variable);
}

}  // namespace services
