// The history view's commands: the newest entries or the matches of a search,
// and copying one entry to the clipboard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/history_store.h"
#include "window/src/page/app_state.h"
#include "window/src/page/dispatch.h"
#include "window/src/page/page_services.h"

namespace window {

// At most this many entries are answered: the newest ones, or the newest
// matches.
inline constexpr std::size_t kHistoryLimit = 100;

// The history database in the data folder.
std::filesystem::path history_database(const AppState& state);

// The entries as the JSON array of the history view: id, text, app (null when
// none) and when (the age at `now`), in the given order.
std::string history_items_json(const std::vector<history::HistoryEntry>& entries, double now);

// The entries for `query`; every failure of the store gives the empty array.
// A database that does not exist is not created.
Answer history(const AppState& state, const std::string& query, const PageServices& services);

// Puts the text of entry `id` on the clipboard: null, or "no history" (no
// database), "entry not found", the store's or the clipboard's error text.
Answer copy_history(const AppState& state, std::int64_t id, const PageServices& services);

}  // namespace window
