#pragma once

#include <expected>
#include <string>

struct sqlite3;

namespace history {

// Runs the schema script on the read-write connection, with two guards for a
// database that the current core did not make. A `dictations` table that
// lacks a column the index's trigger or the store's queries use is left as it
// is, and the result is an error text naming the missing columns (the trigger
// would otherwise break every later insert of the core). When objects are
// missing, they are created in one transaction, and an index created beside
// a table that already exists is filled from its rows, so old entries are
// found.
std::expected<void, std::string> apply_schema(sqlite3* connection);

}  // namespace history
