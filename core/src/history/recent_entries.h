#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/history_store.h"
#include "core/src/history/history.h"

namespace history {

// recent_entries (core/history_store.h) on a handle of one's own. No database
// file: nothing is opened or created.
std::expected<std::vector<HistoryEntry>, std::string> recent_entries(History& history, std::uint64_t limit);

}  // namespace history
