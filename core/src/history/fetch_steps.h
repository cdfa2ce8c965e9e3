// The steps of fetch_entries, each on its own so that tests and benchmarks
// can check them; the program itself calls only fetch_entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/history_store.h"
#include "core/src/history/reader.h"

namespace history {

inline constexpr std::string_view kRisingOrder = " ORDER BY id";
inline constexpr std::string_view kFallingOrder = " ORDER BY id DESC";

// The query for `id_count` ids, followed by `order_suffix`.
std::string fetch_sql(std::size_t id_count, std::string_view order_suffix);

// The entries of the ids that exist, by id, fetched without ordering.
std::expected<std::unordered_map<std::int64_t, HistoryEntry>, std::string> fetch_reordered(
    HistoryReader& reader, std::span<const std::int64_t> ids);

}  // namespace history
