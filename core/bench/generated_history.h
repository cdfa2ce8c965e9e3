// Generated history databases for the benchmarks: deterministic English-like
// dictations, some with a Japanese phrase, written through the store's own
// schema (and so its index trigger).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace history_bench {

// Ends the benchmark with SQLite's message unless `result` is a success code.
void check(int result, sqlite3* db, const char* what);
void exec(sqlite3* db, std::string_view sql);

// Makes `path` hold `rows` generated dictations. A database left by an earlier
// run with the same rows and generator is reused; anything else is rebuilt.
void ensure_generated_history(const std::filesystem::path& path, std::int64_t rows);

}  // namespace history_bench
