#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace history {

// One dictation as the store hands it out.
struct HistoryEntry {
  std::int64_t id = 0;             // the row id; a larger id is a newer entry
  std::string text;                // what was dictated; NULL reads as empty
  double at = 0;                   // seconds since 1970-01-01 00:00 UTC
  std::optional<std::string> app;  // the application that received it; none when NULL

  bool operator==(const HistoryEntry&) const = default;
};

}  // namespace history
