/*
 * Builds and caches a benchmark SQLite database of generated dictations. ensure_generated_history
 * opens an existing file read-only and keeps it only when its user_version equals
 * kGeneratorVersion and its dictations count equals the requested rows. Otherwise generate deletes
 * the file, applies the store's schema and fills it in batches from a freshly seeded Generator, so
 * a given row count always yields the same text. check and exec end the process with SQLite's
 * message on any non-success code.
 */
#include "core/bench/generated_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/history_store.h"

namespace history_bench {
namespace {

// Bumped whenever the generated text changes, so cached databases are rebuilt.
constexpr int kGeneratorVersion = 2;

// Gives the first column of the first row, or -1 when preparing fails or no row comes back, so a
// file without the dictations table never matches a positive row count.
std::int64_t single_int(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
  const std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  return value;
}

// Deterministic text: English-like dictations, some with a Japanese phrase.
class Generator {
 public:
  // Each call advances the one shared state, so the order of calls in text and app fixes every
  // later value; changing that order changes the generated text.
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::string text() {
    static const char* words[] = {
        "the",     "a",        "meeting", "tomorrow", "please",  "send",    "report",  "about",  "project",
        "budget",  "review",   "call",    "me",       "when",    "you",     "are",     "free",   "thanks",
        "for",     "help",     "with",    "design",   "draft",   "email",   "client",  "update", "status",
        "next",    "week",     "friday",  "monday",   "lunch",   "coffee",  "notes",   "list",   "buy",
        "milk",    "bread",    "remind",  "check",    "server",  "deploy",  "fix",     "bug",    "issue",
        "ticket",  "schedule", "team",    "plan",     "goals",   "quarter", "numbers", "slides", "present",
        "idea",    "write",    "story",   "chapter",  "edit",    "publish", "invoice", "pay",    "rent",
        "travel",  "flight",   "hotel",   "booking",  "dinner",  "family",  "weekend", "garden", "water",
        "plants",  "gym",      "run",     "morning",  "evening", "late",    "early",   "quick",  "question",
        "answer",  "agree",    "decline", "accept",   "offer",   "price",   "order",   "ship",   "deliver",
        "package", "address",  "phone",   "number",   "share",   "file",    "folder",  "backup", "restore",
    };
    static const char* phrases[] = {
        "\u660E\u65E5\u306E\u4F1A\u8B70",
        "\u3042\u308A\u304C\u3068\u3046",
        "\u5831\u544A\u66F8\u3092\u9001\u3063\u3066",
        "\u30B3\u30FC\u30D2\u30FC",
        "\u4ECA\u65E5\u306F\u6674\u308C",
        "\u8CB7\u3044\u7269\u30EA\u30B9\u30C8",
        "\u96FB\u8A71\u3057\u3066",
        "\u4E88\u5B9A\u3092\u78BA\u8A8D",
        "\u30C1\u30B1\u30C3\u30C8",
        "\u5BB6\u65CF\u3068\u5915\u98DF",
    };
    std::string text;
    // Yields 6 to 20 words, since next() % 15 is 0 to 14.
    const std::size_t count = 6 + next() % 15;
    for (std::size_t i = 0; i < count; ++i) {
      if (i) text += ' ';
      text += words[next() % std::size(words)];
    }
    // Roughly one text in ten gets a phrase appended.
    if (next() % 10 == 0) {
      text += ' ';
      text += phrases[next() % std::size(phrases)];
    }
    return text;
  }
  const char* app() {
    // The nullptr entry makes roughly one row in six have no app, which generate binds as SQL
    // NULL.
    static const char* apps[] = {"Notes", "Mail", "Slack", "Browser", "Editor", nullptr};
    return apps[next() % std::size(apps)];
  }

 private:
  // A fixed seed, so every Generator restarts the same sequence.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Filled through a staging table and one INSERT ... SELECT per batch: the
// index trigger then runs inside one statement, several times faster than
// row-by-row inserts.
void generate(const std::filesystem::path& path, std::int64_t rows) {
  // The log and shared-memory files go too, so nothing of the old database stays beside the new
  // one.
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db, "open");
  // Durability is switched off for speed; a failed build is simply regenerated.
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF");
  exec(db, history::kSchemaScript);
  exec(db, "CREATE TEMP TABLE staging(at REAL NOT NULL, text TEXT NOT NULL, app TEXT)");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO staging VALUES (?, ?, ?)", -1, &insert, nullptr), db, "prepare");
  Generator generator;
  constexpr std::int64_t kBatch = 100000;
  // For example, 250000 rows run as batches 0-99999, 100000-199999 and 200000-249999, each in its
  // own transaction.
  for (std::int64_t done = 0; done < rows; done += kBatch) {
    exec(db, "BEGIN");
    for (std::int64_t i = done; i < std::min(rows, done + kBatch); ++i) {
      const std::string text = generator.text();
      // Timestamps rise 30 seconds per row from 1.6e9, so they follow the row order.
      sqlite3_bind_double(insert, 1, 1.6e9 + static_cast<double>(i) * 30.0);
      // TRANSIENT because `text` is destroyed before the next step; the app literals live for the
      // whole program, hence STATIC below.
      sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      if (const char* app = generator.app()) {
        sqlite3_bind_text(insert, 3, app, -1, SQLITE_STATIC);
      } else {
        sqlite3_bind_null(insert, 3);
      }
      check(sqlite3_step(insert), db, "stage");
      // Bindings are not cleared; every column is bound again on the next row.
      sqlite3_reset(insert);
    }
    // ORDER BY rowid keeps ids in generation order, so a larger id is also a later timestamp.
    exec(db, "INSERT INTO dictations(at, text, app) SELECT at, text, app FROM staging ORDER BY rowid");
    exec(db, "DELETE FROM staging; COMMIT");
  }
  sqlite3_finalize(insert);
  // The version is written only after every batch, so a run cut short leaves a version that does
  // not match and is rebuilt.
  exec(db, "PRAGMA user_version=" + std::to_string(kGeneratorVersion) + "; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

}  // namespace

void check(int result, sqlite3* db, const char* what) {
  // DONE and ROW also count as success, so step results can pass through here.
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void exec(sqlite3* db, std::string_view sql) {
  // A string_view need not end in a NUL, which sqlite3_exec requires.
  const std::string text(sql);
  check(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), db, text.c_str());
}

void ensure_generated_history(const std::filesystem::path& path, std::int64_t rows) {
  bool usable = false;
  if (std::filesystem::exists(path)) {
    sqlite3* db = nullptr;
    // Read-only, so checking never creates or alters the file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      usable = single_int(db, "PRAGMA user_version") == kGeneratorVersion &&
               single_int(db, "SELECT count(*) FROM dictations") == rows;
    }
    // Closed even when opening failed, since SQLite may still hand back a handle then.
    sqlite3_close(db);
  }
  if (!usable) {
    std::fprintf(stderr, "generating %lld dictations in %s\n", static_cast<long long>(rows), path.c_str());
    generate(path, rows);
  }
}

}  // namespace history_bench
