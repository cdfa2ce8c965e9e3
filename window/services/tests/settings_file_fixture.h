// Helpers of the settings file tests: what a folder holds and reads as.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "window/services/files.h"
#include "window/services/settings_file.h"

namespace services::testing {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
  auto text = read_file(path, std::size_t{1} << 30);
  return text.value_or("<unreadable>");
}

inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline Settings changed() {
  Settings s = default_settings();
  s.muted = true;
  s.mic = "dev";
  return s;
}

inline std::string temporary_name() {
  return "settings.tmp-" + std::to_string(current_process_id());
}

// What a load of the folder gives, as a short text a child process can hand back.
inline std::string load_outcome(const fs::path& folder) {
  const auto loaded = load_settings_and_source(folder);
  if (loaded.source == SettingsSource::File) return loaded.settings.muted ? "file, muted" : "file";
  return loaded.settings == default_settings() ? "defaults" : "defaults, but not all";
}

// What a user's clicks answer, each "saved" or the error, followed by ", ":
// each click loads the folder and saves its change.
inline std::string clicks(const fs::path& folder, int count) {
  std::string answers;
  for (int click = 1; click <= count; ++click) {
    const auto saved = save_settings(folder, changed(), load_settings_and_source(folder).source);
    answers += (saved ? std::string("saved") : saved.error()) + ", ";
  }
  return answers;
}

// A record padded with white space to `size` bytes.
inline std::string muted_record_of_size(std::size_t size) {
  std::string text = "{\"muted\":true}";
  text.resize(size, ' ');
  return text;
}

// The text of every settings.json.bak-* in the folder.
inline std::vector<std::string> kept_texts(const fs::path& folder) {
  std::vector<std::string> texts;
  for (const auto& name : names_in(folder)) {
    if (name.starts_with("settings.json.bak-")) texts.push_back(read_text(folder / name));
  }
  return texts;
}

}  // namespace services::testing
