#pragma once

#include <expected>
#include <functional>
#include <string>

struct sqlite3;

namespace history {

// Runs `body` inside one write transaction (BEGIN IMMEDIATE, so the write lock
// is taken up front, waiting out the busy timeout, and nobody else's write can
// land in the middle). Commits when `body` succeeds; rolls back when it or the
// commit fails, so that its changes happen whole or not at all. The first
// error is the result.
std::expected<void, std::string> run_in_transaction(
    sqlite3* connection, const std::function<std::expected<void, std::string>()>& body);

}  // namespace history
