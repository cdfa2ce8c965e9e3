#pragma once

#include <expected>
#include <string>

#include "core/src/history/history.h"

namespace history {

// The wipe of clear_history (core/history_store.h) on a handle of one's own.
std::expected<void, std::string> clear_history(History& history);

}  // namespace history
