#pragma once

#include <expected>
#include <string>

#include "core/src/history/history.h"

namespace history {

// Empties the database and compacts the file, while the core may still be
// writing to it: drops the index and the table, creates them again, vacuums and
// truncates the write-ahead log. Stops at the first failing step; the steps
// before it stay done. No database file: nothing is done, and that is success.
std::expected<void, std::string> clear_history(History& history);

}  // namespace history
