// What the system says about the user's language, read by one file per platform
// (language_linux.cpp). A system that hands out UTF-16 name lists converts them
// with split_language_list() and locale_name_from() of language_buffers.h.
#pragma once

#include <optional>
#include <string>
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

}  // namespace words
