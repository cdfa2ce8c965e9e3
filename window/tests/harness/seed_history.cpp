/*
 * Builds a test history database. It makes the folder, opens or creates the file, runs the store's
 * settings script and then its schema script, and inserts each entry through one prepared
 * statement that is reset between rows. Small deleters own the handles, so every early return
 * closes the statement and the database. A failure in any step becomes a message that names the
 * step and adds SQLite's own text.
 */
#include "window/tests/harness/seed_history.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "core/history_store.h"

namespace window::testing {
namespace {

// Deleter for unique_ptr, so the connection is closed on every return path, a failed open
// included.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// sqlite3_open_v2 leaves the handle null only when it could not allocate one, so there is no error
// text to read then.
std::unexpected<std::string> failure(sqlite3* db, std::string_view what) {
  return std::unexpected(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

std::expected<void, std::string> run_script(sqlite3* db, std::string_view script) {
  const std::string text(script);
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return failure(db, "script");
  return {};
}

}  // namespace

std::expected<void, std::string> seed_history(const std::filesystem::path& database,
                                              const std::vector<SeedEntry>& entries) {
  std::error_code error;
  std::filesystem::create_directories(database.parent_path(), error);
  if (error) return std::unexpected("create " + database.parent_path().string() + ": " + error.message());

  sqlite3* raw = nullptr;
  const int opened =
      sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before the status check, because a failed open can still hand back a handle that must be
  // closed.
  std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  if (opened != SQLITE_OK) return failure(raw, "open " + database.string());
  if (auto done = run_script(db.get(), history::kSettingsScript); !done) return done;
  if (auto done = run_script(db.get(), history::kSchemaScript); !done) return done;

  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO dictations(id, at, text, app) VALUES (?1, ?2, ?3, ?4)", -1,
                         &prepared, nullptr) != SQLITE_OK) {
    return failure(db.get(), "prepare");
  }
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> insert(prepared);
  for (const SeedEntry& entry : entries) {
    sqlite3_bind_int64(insert.get(), 1, entry.id);
    sqlite3_bind_double(insert.get(), 2, entry.at);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not rely on the entry's
    // string after this call.
    sqlite3_bind_text(insert.get(), 3, entry.text.data(), static_cast<int>(entry.text.size()),
                      SQLITE_TRANSIENT);
    if (entry.app) {
      sqlite3_bind_text(insert.get(), 4, entry.app->data(), static_cast<int>(entry.app->size()),
                        SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(insert.get(), 4);
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return failure(db.get(), "insert");
    // Reset and cleared so the next entry starts from fresh bindings. A failing row returns at
    // once, and rows inserted before it stay, since no transaction wraps the loop.
    sqlite3_reset(insert.get());
    sqlite3_clear_bindings(insert.get());
  }
  return {};
}

}  // namespace window::testing
