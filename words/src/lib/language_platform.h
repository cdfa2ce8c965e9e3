// What the system says about the user's language, read by one file per platform
// (language_linux.cpp). A system that hands out UTF-16 name lists converts them
// with split_language_list() and locale_name_from() of language_buffers.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace words {

struct SystemLanguageSettings {
  // The preferred user-interface languages, in the system's order; may be empty.
  std::vector<std::string> preferred_ui_languages;
  // The user's default locale name, when the system reports one.
  std::optional<std::string> locale_name;
};

// Reads the user's language settings; a failing read gives an empty list or no
// locale name. Linux has no such settings apart from the environment.
SystemLanguageSettings read_system_language_settings();

// An environment variable's value, or none when it is unset or not valid
// Unicode (on Linux: not valid UTF-8; on Windows: an unpaired surrogate).
std::optional<std::string> read_environment_variable(std::string_view name);

}  // namespace words
