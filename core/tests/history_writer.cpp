// Plays the core for the concurrency test: inserts dictations in WAL mode in a
// loop until its standard input ends, as the core does while the window reads
// and wipes.
// Usage: core_history_writer <database>
// Prints the number of rows it inserted; exits 1 on an error the core would
// not meet while the window works on the same file.
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/src/history/scripts.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return 1;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const std::string schema(history::kSchemaScript);
  if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 1;

  // Standard input ended (or failed) once polling it shows anything.
  auto told_to_stop = [] {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) != 0;
  };
  long inserted = 0;
  for (long n = 0; !told_to_stop(); ++n) {
    sqlite3_stmt* insert = nullptr;
    // Prepared afresh each time: the window's wipe drops and recreates the table.
    int result = sqlite3_prepare_v2(db, "INSERT INTO dictations(at, text, app) VALUES (?, ?, 'Writer')", -1,
                                    &insert, nullptr);
    if (result == SQLITE_OK) {
      const std::string text = "dictation number " + std::to_string(n) + " from the writer";
      sqlite3_bind_double(insert, 1, 1.7e9 + static_cast<double>(n));
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      result = sqlite3_step(insert);
      if (result == SQLITE_DONE) ++inserted;
    }
    sqlite3_finalize(insert);
    if (result == SQLITE_OK || result == SQLITE_DONE) continue;
    // Busy past the timeout, or a table that the wipe has just dropped.
    const std::string message = sqlite3_errmsg(db);
    if (result == SQLITE_BUSY || message.starts_with("no such table")) continue;
    std::fprintf(stderr, "writer: %s\n", message.c_str());
    sqlite3_close(db);
    return 1;
  }
  std::printf("%ld\n", inserted);
  sqlite3_close(db);
  return 0;
}
