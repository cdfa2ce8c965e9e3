// Plays the core for the concurrency tests: keeps one connection and one
// prepared INSERT for its whole run, as the core does, and inserts dictations
// in WAL mode while the window reads and wipes, until its standard input is
// closed. Then it inserts <after> more with the same statement.
// Usage: core_history_writer <database> <after>
// Prints the number of rows inserted before the close, then the id of each
// row inserted after it, one a line. Exits 1 when an insert fails with
// anything but the busy outcome, or when an insert after the close fails.
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/history_store.h"

namespace {

bool input_closed() {
  pollfd input{0, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  char byte;
  return read(0, &byte, 1) <= 0;
}

int fail(sqlite3* db, const char* when) {
  std::fprintf(stderr, "writer, %s: %s\n", when, sqlite3_errmsg(db));
  return 1;
}

// One insert with the kept statement: its result code, the statement reset.
int insert(sqlite3_stmt* statement, const std::string& text, double at) {
  sqlite3_bind_double(statement, 1, at);
  sqlite3_bind_text(statement, 2, text.c_str(), -1, SQLITE_TRANSIENT);
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return 1;
  sqlite3_busy_timeout(db, 2000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const std::string schema(history::kSchemaScript);
  if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db, "schema");
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO dictations(at, text, app) VALUES (?, ?, 'Writer')", -1, &statement,
                         nullptr) != SQLITE_OK)
    return fail(db, "prepare");

  long inserted = 0;
  for (long n = 0; !input_closed(); ++n) {
    const int result = insert(statement, "dictation number " + std::to_string(n) + " from the writer",
                              1.7e9 + static_cast<double>(n));
    if (result == SQLITE_DONE) {
      ++inserted;
    } else if ((result & 0xFF) != SQLITE_BUSY) {
      return fail(db, "insert");
    }
  }
  std::printf("%ld\n", inserted);
  for (long n = 0; n < std::atol(argv[2]); ++n) {
    if (insert(statement, "dictation after the wipes " + std::to_string(n), 1.8e9 + static_cast<double>(n)) !=
        SQLITE_DONE)
      return fail(db, "insert after the close");
    std::printf("%lld\n", static_cast<long long>(sqlite3_last_insert_rowid(db)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return 0;
}
