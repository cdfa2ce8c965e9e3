// The page files are decompressed at every request; this measures what one request
// and the one-time context build cost.
#include <benchmark/benchmark.h>

#include "window/config/app_context.h"

namespace {

// Decompresses every page file in each iteration; bytes sums their decompressed sizes, so the
// reported rate is in output bytes.
void BM_LookupEachPageFile(benchmark::State& state) {
  const config::AssetTable table = config::embedded_assets();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& [path, file] : table.files) {
      auto content = config::lookup_asset(table, path);
      benchmark::DoNotOptimize(content);
      bytes += file.size;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LookupEachPageFile);

void BM_LookupPage(benchmark::State& state) {
  // The table is built once, outside the timed loop, so only lookup and decompression are
  // measured.
  const config::AssetTable table = config::embedded_assets();
  for (auto _ : state) {
    auto content = config::lookup_asset(table, "/settings.html");
    benchmark::DoNotOptimize(content);
  }
}
BENCHMARK(BM_LookupPage);

void BM_GeneratedContext(benchmark::State& state) {
  for (auto _ : state) {
    // The asset table is rebuilt inside the loop, so its cost is counted along with the context's.
    auto context = config::generated_context(config::embedded_assets());
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK(BM_GeneratedContext);

}  // namespace
