#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/history_store.h"
#include "core/src/history/reader.h"

namespace history {

// The entries of those `ids` that exist, in the order of `ids` (an id given
// twice comes twice). Never fails visibly: a failing fetch gives the empty list.
std::vector<HistoryEntry> fetch_entries(HistoryReader& reader, std::span<const std::int64_t> ids);

}  // namespace history
