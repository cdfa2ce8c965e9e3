// The read-only handle used for searching and fetching: a second connection to
// the database of a History, open for the reader's whole life. As with a
// History, the database is reached only through with_database, under the
// reader's lock.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "core/src/history/database.h"
#include "core/src/history/guarded.h"
#include "core/src/history/history.h"

namespace history {

struct HistoryInspection;

class HistoryReader {
 public:
  explicit HistoryReader(Database database) : database_(std::move(database)) {}

  // Runs `step` on the reader's database under its lock and gives its result.
  template <typename Step>
  decltype(auto) with_database(Step&& step) {
    return database_.with(std::forward<Step>(step));
  }

 private:
  friend struct HistoryInspection;

  Guarded<Database> database_;
};

// Outcome of open_reader: an error text, or a reader, which is null when the
// database file does not exist (nothing is then opened or created).
using OpenReaderResult = std::expected<std::unique_ptr<HistoryReader>, std::string>;

// Makes sure the History's database is open (settings and schema applied), then
// opens a read-only connection beside it. The History stays open.
OpenReaderResult open_reader(History& history);

}  // namespace history
