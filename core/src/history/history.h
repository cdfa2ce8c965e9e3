// The read-write handle on one history database file.
//
// A History opens its database on first use and keeps it open until it is
// destroyed; the program makes a fresh one for each command. Every use of the
// database goes through with_database, which holds the handle's lock for the
// whole of it: the lock and the open database are one Guarded value, so there
// is no way to reach the connection without the lock.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/src/history/database.h"
#include "core/src/history/guarded.h"

namespace history {

struct HistoryInspection;

class History {
 public:
  explicit History(std::filesystem::path database_path) : path_(std::move(database_path)) {}

  const std::filesystem::path& path() const noexcept { return path_; }

  // Opens the database unless it is open (settings and schema applied, see
  // open_history_db), then runs `step` on it, all under the lock; `step`
  // returns a std::expected<_, std::string>. After a failed open the handle
  // stays closed, so the next call tries again, and `step` does not run.
  template <typename Step>
  auto with_database(Step&& step) -> std::invoke_result_t<Step, Database&> {
    return open_.with([&](std::optional<Database>& open) -> std::invoke_result_t<Step, Database&> {
      if (!open) {
        auto opened = open_history_db(path_);
        if (!opened) return std::unexpected(std::move(opened.error()));
        open.emplace(std::move(*opened));
      }
      return std::forward<Step>(step)(*open);
    });
  }

  // Opens the database unless it is open, and does nothing else with it.
  std::expected<void, std::string> open() {
    return with_database([](Database&) -> std::expected<void, std::string> { return {}; });
  }

 private:
  friend struct HistoryInspection;

  // The read-write connection for `path` with the settings script and the
  // schema applied (see apply_schema: a table of another layout is an error);
  // creates the folder and an empty file when they are missing.
  static std::expected<Database, std::string> open_history_db(const std::filesystem::path& path);

  std::filesystem::path path_;
  Guarded<std::optional<Database>> open_;
};

// True when the file system cannot tell the metadata of `path` (above all,
// when it does not exist): the store's operations then do nothing at all.
bool database_file_missing(const std::filesystem::path& path);

}  // namespace history
