// The page commands against their raw parts: `settings` and `welcome` with a
// live fake core and four PulseAudio microphones beside one preferences read,
// one status exchange and one device listing alone; `history` with an empty
// and a two-word query over 1M dictations beside the same SQL driven straight
// through SQLite (the same connections opened, scripts run, rows copied).
// Prints command/raw ratios of the medians at the end; the goal is at most 1.1.
//
// The generated database is kept in <temp>/pell-page-bench and reused. Set
// PELL_BENCH_ROWS to use another size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/bench/generated_history.h"
#include "core/bench/ratio_reporter.h"
#include "core/history_store.h"
#include "testing/temp_folder.h"
#include "window/services/core_link.h"
#include "window/services/input_devices.h"
#include "window/services/settings_file.h"
#include "window/services/tests/fake_core.h"
#include "window/services/tests/pulse_server.h"
#include "window/src/page/history_commands.h"
#include "window/src/page/settings_view.h"
#include "window/src/page/view_snapshot.h"
#include "window/src/page/welcome_view.h"

namespace {

namespace fs = std::filesystem;
using history_bench::check;
using history_bench::exec;
using services::CoreCommand;

// The raw search binds kTwoWordMatch directly, with each word quoted and given a prefix star, so
// turning a page query into a MATCH string is timed only on the command side.
constexpr const char* kTwoWordQuery = "meet tomo";
constexpr const char* kTwoWordMatch = "\"meet\"* \"tomo\"*";

// Each row count gets its own folder, so runs with different PELL_BENCH_ROWS values never share a
// database; a database already generated there is reused.
fs::path history_folder(std::int64_t rows) {
  fs::path folder = fs::temp_directory_path() / "pell-page-bench" / std::to_string(rows);
  fs::create_directories(folder);
  history_bench::ensure_generated_history(folder / "History.sqlite", rows);
  return folder;
}

struct Setup {
  window::AppState state;
  window::PageServices services;
};

// The benchmark functions receive only their State, so they reach the app state and services
// through this pointer; main sets it before any case is registered or run.
Setup* setup = nullptr;

// --- The commands -----------------------------------------------------------

void settings_command(benchmark::State& state) {
  // DoNotOptimize keeps the answer alive, so the compiler cannot drop the call.
  for (auto _ : state) benchmark::DoNotOptimize(window::settings(setup->state, setup->services));
}

void welcome_command(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(window::welcome(setup->state, setup->services));
}

void history_command(benchmark::State& state, const std::string& query) {
  for (auto _ : state) benchmark::DoNotOptimize(window::history(setup->state, query, setup->services));
}

// The store's part of the empty query, and the answer written from its entries.
void store_newest(benchmark::State& state) {
  const fs::path database = window::history_database(setup->state);
  // Only the store call is timed here; the JSON writing is measured on its own in items_json.
  for (auto _ : state) benchmark::DoNotOptimize(history::recent_entries(database, window::kHistoryLimit));
}

void items_json(benchmark::State& state) {
  // The entries are read once outside the loop, so only history_items_json is measured.
  const auto entries =
      history::recent_entries(window::history_database(setup->state), window::kHistoryLimit).value();
  for (auto _ : state) benchmark::DoNotOptimize(window::history_items_json(entries, 1.9e9));
}

// --- The raw parts ----------------------------------------------------------

void preferences_read(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(services::load_settings(setup->state.dirs.settings_dir));
}

void status_exchange(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(services::core_request(setup->state.dirs.port_dir, CoreCommand::Status));
}

void device_listing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(services::list_input_devices());
}

// The three parts one after another, as the views call them, with no view built.
void parts_in_sequence(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(services::load_settings(setup->state.dirs.settings_dir));
    benchmark::DoNotOptimize(services::core_request(setup->state.dirs.port_dir, CoreCommand::Status));
    benchmark::DoNotOptimize(services::list_input_devices());
  }
}

// What the command adds to its parts: the view built and written from one snapshot.
void settings_view_only(benchmark::State& state) {
  // The snapshot is taken once, so the loop times only building the view and writing its JSON,
  // with no I/O.
  const window::ViewSnapshot snapshot = window::take_view_snapshot(setup->state, setup->services);
  for (auto _ : state) {
    benchmark::DoNotOptimize(window::settings_view_json(window::build_settings_view(
        snapshot.settings, snapshot.status, snapshot.devices, setup->state.ui_words)));
  }
}

// Fields follow the column order of the SELECTs below: id, text, at, app.
struct RawEntry {
  std::int64_t id;
  std::string text;
  double at;
  std::optional<std::string> app;
};

sqlite3* raw_open(const fs::path& path, bool read_only) {
  sqlite3* db = nullptr;
  const int flags = read_only ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // Before returning, the busy timeout makes a locked database wait up to 2000 ms instead of
  // failing at once.
  check(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), db, "open");
  sqlite3_busy_timeout(db, 2000);
  return db;
}

// The read-write connection as the store opens it: settings and schema applied.
sqlite3* raw_open_store(const fs::path& path) {
  // Opened read-write and given the store's settings and schema scripts, so it pays the same setup
  // cost as the store's own connection.
  sqlite3* db = raw_open(path, false);
  exec(db, history::kSettingsScript);
  exec(db, history::kSchemaScript);
  return db;
}

void read_entries(sqlite3* db, sqlite3_stmt* statement, std::vector<RawEntry>& out) {
  int stepped;
  // The loop stops at the first code that is not a row, and check then judges that code.
  while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const auto* app = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
    // Lengths come from sqlite3_column_bytes, so embedded NUL bytes are kept; a NULL text becomes
    // an empty string, while a NULL app becomes nullopt.
    out.push_back({sqlite3_column_int64(statement, 0),
                   text ? std::string(text, sqlite3_column_bytes(statement, 1)) : std::string(),
                   sqlite3_column_double(statement, 2),
                   app ? std::optional<std::string>(std::string(app, sqlite3_column_bytes(statement, 3)))
                       : std::nullopt});
  }
  check(stepped, db, "step");
}

void raw_newest(benchmark::State& state) {
  const fs::path path = window::history_database(setup->state);
  for (auto _ : state) {
    // Every iteration opens, prepares, finalizes and closes, so the connection and statement costs
    // fall inside each measured time.
    sqlite3* db = raw_open_store(path);
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v3(db, "SELECT id, text, at, app FROM dictations ORDER BY id DESC LIMIT ?", -1,
                             SQLITE_PREPARE_PERSISTENT, &statement, nullptr),
          db, "prepare");
    // At most the 100 highest ids, newest first.
    sqlite3_bind_int64(statement, 1, 100);
    std::vector<RawEntry> entries;
    entries.reserve(100);
    read_entries(db, statement, entries);
    benchmark::DoNotOptimize(entries);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
}

void raw_two_word_search(benchmark::State& state) {
  const fs::path path = window::history_database(setup->state);
  for (auto _ : state) {
    // The read-write connection, with its scripts, is opened first and stays open until the end;
    // the search and the fetch run on a second, read-only connection.
    sqlite3* store = raw_open_store(path);
    sqlite3* db = raw_open(path, true);
    sqlite3_stmt* search = nullptr;
    check(sqlite3_prepare_v3(
              db, "SELECT rowid FROM dictations_fts WHERE dictations_fts MATCH ? ORDER BY rowid DESC", -1,
              SQLITE_PREPARE_PERSISTENT, &search, nullptr),
          db, "prepare");
    sqlite3_bind_text(search, 1, kTwoWordMatch, -1, SQLITE_STATIC);
    std::vector<std::int64_t> ids;
    int stepped;
    while ((stepped = sqlite3_step(search)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(search, 0));
    check(stepped, db, "search");
    // Only the newest 100 matches are kept for the fetch.
    if (ids.size() > 100) ids.resize(100);
    std::string sql = "SELECT id, text, at, app FROM dictations WHERE id IN (";
    // The placeholder list is built to fit the ids; three ids give "?,?,?", and they are bound by
    // 1-based index below.
    for (std::size_t i = 0; i < ids.size(); ++i) sql += i ? ",?" : "?";
    sql += ") ORDER BY id DESC";
    sqlite3_stmt* fetch = nullptr;
    check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &fetch, nullptr), db, "prepare");
    for (std::size_t i = 0; i < ids.size(); ++i) sqlite3_bind_int64(fetch, static_cast<int>(i + 1), ids[i]);
    std::vector<RawEntry> entries;
    entries.reserve(ids.size());
    read_entries(db, fetch, entries);
    benchmark::DoNotOptimize(entries);
    sqlite3_finalize(fetch);
    sqlite3_finalize(search);
    sqlite3_close(db);
    sqlite3_close(store);
  }
}

using history_bench::RatioReporter;

}  // namespace

int main(int argc, char** argv) {
  // The machine is shared with builds as a rule: repeat each case, with the
  // repetitions of all cases interleaved in random order so that a command
  // and its parts meet the same load, and compare medians.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=12";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  // The three defaults are added together, and only when the command line sets no
  // --benchmark_repetitions, so a repetition count given there also turns off the aggregates-only
  // and interleaving settings.
  if (std::none_of(args.begin(), args.end(), [](const char* arg) {
        return std::string_view(arg).starts_with("--benchmark_repetitions");
      })) {
    // These entries point into the local strings above, which live until main returns, after
    // Initialize has used them.
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleaving.data());
  }
  // The count excludes the trailing nullptr, which is added only so that args.data() reads like a
  // null-terminated argv.
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());

  // atoll gives 0 for text that is not a number.
  const std::int64_t rows =
      std::getenv("PELL_BENCH_ROWS") ? std::atoll(std::getenv("PELL_BENCH_ROWS")) : 1000000;
  test_support::TempFolder data;
  test_support::TempFolder pulse_folder;
  Setup bench;
  // The history folder comes from the generated database; the remaining folders point into the
  // temporary data folder.
  bench.state.dirs = {history_folder(rows), data.path(), data.path() / "Logs", data.path()};
  bench.state.ui_words = words::load_words("pell", "en");
  // A settings file is saved first, so the preferences read finds a real file to parse.
  if (!services::save_settings(data.path(), services::default_settings(), services::SettingsSource::File))
    return 1;
  // The fake core is given a single canned reply for the status exchange to receive.
  services::testing::FakeCore core(PELL_FAKE_CORE, data.path(),
                                   {R"(reply {"ok":true,"phase":"idle","model":"ready","model_percent":100,)"
                                    R"("hotkey_backend":"linux-x11","update_available":"0.3.0"})"});
  services::testing::PulseServer pulse(
      pulse_folder.path(), {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}, {"mic_c", "Mic C"}, {"mic_d", "Mic D"}},
      "mic_b");
  ::setenv("PULSE_SERVER", pulse.address().c_str(), 1);
  if (!core.running() || !pulse.running()) {
    std::fprintf(stderr, "the fake core or the PulseAudio server did not start\n");
    return 1;
  }
  bench.services.core_request = services::core_request;
  bench.services.list_input_devices = services::list_input_devices;
  bench.services.clock = [] { return std::chrono::system_clock::now(); };
  setup = &bench;
  // These calls are checked before any timing, so the measured medians are never those of failing
  // calls.
  if (services::list_input_devices().size() != 4 ||
      !services::core_request(data.path(), CoreCommand::Status)) {
    std::fprintf(stderr, "expected four microphones and a core that answers\n");
    return 1;
  }

  benchmark::RegisterBenchmark("settings/command", settings_command)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("welcome/command", welcome_command)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw/preferences_read", preferences_read)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw/status_exchange", status_exchange)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw/device_listing", device_listing)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("raw/parts_in_sequence", parts_in_sequence)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("settings/view_only", settings_view_only)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_empty/command", history_command, std::string())
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_empty/raw_sql", raw_newest)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_two_words/command", history_command, std::string(kTwoWordQuery))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_two_words/raw_sql", raw_two_word_search)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_empty/store_only", store_newest)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("history_empty/items_json", items_json)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // A name with no result counts as 0.0, which makes its ratio print as 0.
  auto time_of = [&reporter](const std::string& name) {
    const auto found = reporter.times.find(name);
    return found == reporter.times.end() ? 0.0 : found->second;
  };
  // There are two baselines: the three parts run back to back in one case, and the sum of their
  // medians each measured alone.
  const double parts = time_of("raw/parts_in_sequence");
  const double parts_alone =
      time_of("raw/preferences_read") + time_of("raw/status_exchange") + time_of("raw/device_listing");
  struct Line {
    const char* name;
    double command;
    double raw;
  };
  const Line lines[] = {
      {"settings", time_of("settings/command"), parts},
      {"settings, parts alone", time_of("settings/command"), parts_alone},
      {"welcome", time_of("welcome/command"), parts},
      {"welcome, parts alone", time_of("welcome/command"), parts_alone},
      {"history, empty query", time_of("history_empty/command"), time_of("history_empty/raw_sql")},
      {"history, two words", time_of("history_two_words/command"), time_of("history_two_words/raw_sql")},
  };
  std::printf(
      "\nMedians in microseconds, %lld dictations. raw: for settings and welcome the preferences read, the\n"
      "status exchange and the device listing one after another (or each alone, summed); for history the "
      "same\n"
      "SQL straight through SQLite. The settings view built and written from one snapshot: %.1f us.\n",
      static_cast<long long>(rows), time_of("settings/view_only"));
  std::printf("%-22s %12s %12s %14s\n", "command", "command", "raw", "command/raw");
  for (const Line& line : lines) {
    // Division is done only when the raw time is positive, so a missing raw case shows 0.000
    // rather than inf or NaN.
    std::printf("%-22s %12.1f %12.1f %14.3f\n", line.name, line.command, line.raw,
                line.raw > 0 ? line.command / line.raw : 0.0);
  }
  return 0;
}
