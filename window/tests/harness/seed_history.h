// Test data: a history database made with the store's own schema and
// settings, holding the given entries, as the core would have written them.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace window::testing {

struct SeedEntry {
  std::int64_t id = 0;
  double at = 0;  // seconds since the Unix epoch
  std::string text;
  std::optional<std::string> app;
};

// Creates `database` (and its folder) when missing and inserts the entries
// through the table's trigger, so that the full-text index holds them too.
std::expected<void, std::string> seed_history(const std::filesystem::path& database,
                                              const std::vector<SeedEntry>& entries);

}  // namespace window::testing
