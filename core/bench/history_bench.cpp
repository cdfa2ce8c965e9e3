// The store against the same SQL driven straight through the sqlite3 C API, on
// generated databases of 10k, 100k and 1M dictations. Prints store/raw ratios
// at the end; the goal is at most 1.1 on every case. The search_pasted cases
// (store only) time pasted texts, whose goal is well under a second at 1M.
//
// Generated databases are kept in <temp>/pell-core-bench and reused. Set
// PELL_BENCH_SIZES (e.g. "10000,100000") to run fewer sizes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/bench/generated_history.h"
#include "core/bench/ratio_reporter.h"
#include "core/history_store.h"
#include "core/src/history/fetch.h"
#include "core/src/history/fetch_steps.h"
#include "core/src/history/history.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "core/src/history/search_steps.h"

namespace {

using history::HistoryEntry;
using history_bench::check;
using history_bench::exec;

constexpr std::size_t kKept = 100;  // what the history command keeps and fetches
constexpr const char* kPrefixQuery = "meet tomo";
constexpr const char* kPrefixMatch = "\"meet\"* \"tomo\"*";
constexpr const char* kCjkQuery = "\u4F1A\u8B70";  // "meeting"
constexpr const char* kCjkPattern = "%\u4F1A\u8B70%";

std::filesystem::path database_for(std::int64_t rows) {
  const auto folder = std::filesystem::temp_directory_path() / "pell-core-bench";
  std::filesystem::create_directories(folder);
  auto path = folder / ("history-" + std::to_string(rows) + ".sqlite");
  history_bench::ensure_generated_history(path, rows);
  return path;
}

// The raw side: the same statements, prepared once, rows copied into the same
// records.
struct RawConnection {
  explicit RawConnection(const std::filesystem::path& path, bool read_only) {
    const int flags =
        read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    check(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), db, "open");
    sqlite3_busy_timeout(db, 2000);
  }
  ~RawConnection() {
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    auto& statement = statements[sql];
    if (!statement) {
      check(sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &statement, nullptr),
            db, "prepare");
    }
    return statement;
  }
  sqlite3* db = nullptr;
  std::map<std::string, sqlite3_stmt*> statements;
};

std::string column_string(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

std::vector<HistoryEntry> raw_entries(sqlite3_stmt* statement) {
  std::vector<HistoryEntry> entries;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    HistoryEntry entry{sqlite3_column_int64(statement, 0), column_string(statement, 1),
                       sqlite3_column_double(statement, 2), std::nullopt};
    if (sqlite3_column_type(statement, 3) != SQLITE_NULL) entry.app = column_string(statement, 3);
    entries.push_back(std::move(entry));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return entries;
}

std::vector<std::int64_t> raw_ids(sqlite3_stmt* statement) {
  std::vector<std::int64_t> ids;
  while (sqlite3_step(statement) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ids;
}

std::vector<HistoryEntry> raw_fetch(RawConnection& raw, std::vector<std::int64_t> ids) {
  if (ids.size() > kKept) ids.resize(kKept);
  if (ids.empty()) return {};
  sqlite3_stmt* fetch = raw.prepare(history::fetch_sql(ids.size(), history::kFallingOrder));
  for (std::size_t i = 0; i < ids.size(); ++i) sqlite3_bind_int64(fetch, static_cast<int>(i + 1), ids[i]);
  return raw_entries(fetch);
}

void store_recent(benchmark::State& state, const std::filesystem::path& path) {
  history::History store(path);
  for (auto _ : state) {
    auto entries = history::recent_entries(store, kKept);
    if (!entries || entries->size() != kKept) state.SkipWithError("recent_entries failed");
    benchmark::DoNotOptimize(entries);
  }
}

void raw_recent(benchmark::State& state, const std::filesystem::path& path) {
  RawConnection raw(path, false);
  sqlite3_stmt* statement = raw.prepare("SELECT id, text, at, app FROM dictations ORDER BY id DESC LIMIT ?");
  for (auto _ : state) {
    sqlite3_bind_int64(statement, 1, kKept);
    auto entries = raw_entries(statement);
    benchmark::DoNotOptimize(entries);
  }
}

void store_search(benchmark::State& state, const std::filesystem::path& path, const char* query) {
  history::History store(path);
  auto reader = std::move(*history::open_reader(store));
  std::size_t matches = 0;
  for (auto _ : state) {
    std::vector<std::int64_t> ids = history::search_ids(*reader, query);
    matches = ids.size();
    if (ids.size() > kKept) ids.resize(kKept);
    auto entries = history::fetch_entries(*reader, ids);
    benchmark::DoNotOptimize(entries);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

void raw_search_prefix(benchmark::State& state, const std::filesystem::path& path) {
  history::History store(path);  // keeps the read-write side open, as in the store's case
  (void)history::recent_entries(store, 0);
  RawConnection raw(path, true);
  sqlite3_stmt* search =
      raw.prepare("SELECT rowid FROM dictations_fts WHERE dictations_fts MATCH ? ORDER BY rowid DESC");
  for (auto _ : state) {
    sqlite3_bind_text(search, 1, kPrefixMatch, -1, SQLITE_TRANSIENT);
    auto entries = raw_fetch(raw, raw_ids(search));
    benchmark::DoNotOptimize(entries);
  }
}

void raw_search_cjk(benchmark::State& state, const std::filesystem::path& path) {
  history::History store(path);
  (void)history::recent_entries(store, 0);
  RawConnection raw(path, true);
  sqlite3_stmt* search = raw.prepare(history::substring_sql(1));
  for (auto _ : state) {
    sqlite3_bind_text(search, 1, kCjkPattern, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(search, 2, kCjkPattern, -1, SQLITE_TRANSIENT);
    auto entries = raw_fetch(raw, raw_ids(search));
    benchmark::DoNotOptimize(entries);
  }
}

// Pasted texts: the search uses their first terms only, so each should answer
// in well under a second even at 1M dictations. No raw counterpart: the time
// itself is the figure.

// `count` terms taken in turn from `terms`, space-separated.
std::string pasted(std::span<const char* const> terms, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(terms[i % terms.size()]).append(" ");
  return text;
}

// Common words of the generated dictations, so that every term used matches a lot.
constexpr const char* kCommonWords[] = {
    "the",     "a",      "meeting", "tomorrow", "please", "send",   "report", "about",
    "project", "budget", "review",  "call",     "me",     "when",   "you",    "are",
    "free",    "thanks", "for",     "help",     "with",   "design", "draft",  "email",
    "client",  "update", "status",  "next",     "week",   "friday", "monday", "lunch"};
constexpr const char* kCommonCjkTerms[] = {"\u4F1A\u8B70", "\u65E5", "\u306E", "\u660E"};

// One word of a megabyte, which the index's tokenizer cuts into a long phrase.
std::string one_long_word() {
  std::string text;
  while (text.size() < (1 << 20)) text += "the.";
  return text;
}

// Different long words of the two commonest tokens (word i spells i in
// binary from its start), each a long phrase.
std::string long_phrases(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    std::string word;
    for (std::size_t bit = 0; word.size() < 2000; ++bit) word += (i >> (bit % 64)) & 1 ? "the." : "a.";
    text += word + " ";
  }
  return text;
}

void store_search_pasted(benchmark::State& state, const std::filesystem::path& path,
                         const std::string& query) {
  store_search(state, path, query.c_str());
}

using history_bench::RatioReporter;

std::vector<std::int64_t> sizes() {
  std::vector<std::int64_t> result;
  if (const char* text = std::getenv("PELL_BENCH_SIZES")) {
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) result.push_back(std::stoll(item));
  }
  if (result.empty()) result = {10000, 100000, 1000000};
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared with builds as a rule: repeat each case and compare
  // medians, unless told otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5",
              aggregates = "--benchmark_report_aggregates_only=true";
  const bool told = std::any_of(args.begin(), args.end(), [](const char* arg) {
    return std::string_view(arg).starts_with("--benchmark_repetitions");
  });
  if (!told) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  const std::vector<std::string> cases = {"recent_entries", "search_fetch_prefix", "search_fetch_cjk"};
  for (std::int64_t rows : sizes()) {
    const auto path = database_for(rows);
    const std::string n = "/" + std::to_string(rows);
    benchmark::RegisterBenchmark(("recent_entries/store" + n).c_str(), store_recent, path);
    benchmark::RegisterBenchmark(("recent_entries/raw" + n).c_str(), raw_recent, path);
    benchmark::RegisterBenchmark(("search_fetch_prefix/store" + n).c_str(), store_search, path, kPrefixQuery);
    benchmark::RegisterBenchmark(("search_fetch_prefix/raw" + n).c_str(), raw_search_prefix, path);
    benchmark::RegisterBenchmark(("search_fetch_cjk/store" + n).c_str(), store_search, path, kCjkQuery);
    benchmark::RegisterBenchmark(("search_fetch_cjk/raw" + n).c_str(), raw_search_cjk, path);
    benchmark::RegisterBenchmark(("search_pasted_words_1M/store" + n).c_str(), store_search_pasted, path,
                                 pasted(kCommonWords, 1'000'000))
        ->Iterations(3);
    benchmark::RegisterBenchmark(("search_pasted_cjk_2000/store" + n).c_str(), store_search_pasted, path,
                                 pasted(kCommonCjkTerms, 2000))
        ->Iterations(3);
    benchmark::RegisterBenchmark(("search_pasted_one_long_word/store" + n).c_str(), store_search_pasted, path,
                                 one_long_word())
        ->Iterations(3);
    benchmark::RegisterBenchmark(("search_pasted_long_phrases/store" + n).c_str(), store_search_pasted, path,
                                 long_phrases(100000))
        ->Iterations(3);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The name a case's side ran under, e.g. "recent/store/10000".
  const auto ran_as = [](const std::string& name, const char* side, std::int64_t rows) {
    return name + "/" + side + "/" + std::to_string(rows);
  };
  std::printf("\n%-22s %10s %14s %14s %12s\n", "case", "dictations", "store", "raw", "store/raw");
  for (const std::string& name : cases) {
    for (std::int64_t rows : sizes()) {
      const auto store = reporter.times.find(ran_as(name, "store", rows));
      const auto raw = reporter.times.find(ran_as(name, "raw", rows));
      if (store == reporter.times.end() || raw == reporter.times.end()) continue;
      std::printf("%-22s %10lld %12.1fus %12.1fus %12.3f\n", name.c_str(), static_cast<long long>(rows),
                  store->second / 1e3, raw->second / 1e3, store->second / raw->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
