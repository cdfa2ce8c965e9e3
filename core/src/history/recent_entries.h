#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/src/history/history.h"
#include "core/src/history/history_entry.h"

namespace history {

// At most `limit` entries, largest id first. No database file: the empty list,
// and nothing is opened or created.
std::expected<std::vector<HistoryEntry>, std::string> recent_entries(History& history, std::uint64_t limit);

}  // namespace history
