#pragma once

#include <expected>
#include <string>

#include "core/src/history/history.h"

namespace history {

// Empties the database and compacts the file, while the core may still be
// writing to it: drops the index and the table and creates them again, all in
// one transaction (done whole or not at all), then vacuums and truncates the
// write-ahead log. Stops at the first failing step. No database file: nothing
// is done, and that is success.
std::expected<void, std::string> clear_history(History& history);

}  // namespace history
