// The preferences file at the sizes that decide its read bound: a large
// dictionary (100,000 words and 100,000 corrections of realistic lengths) and a
// tenth of it, as save_settings writes them; a file just within the bound
// written the same way; and one of the same size made of empty words, the
// densest text the reader turns into strings. Each reports the file's size and
// the peak memory that one load adds (measured in a child process). Then one
// save of the defaults and of the large dictionary, as a click makes it.
//
//   cmake --build /tmp/build-bench -j8 --target settings_file_bench
//   /tmp/build-bench/window/services/bench/settings_file_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "testing/temp_folder.h"
#include "window/services/settings_file.h"

namespace {

namespace fs = std::filesystem;

// Words as users add them to a dictation dictionary: names and terms of two to
// four syllables, a third of them capitalised, some two-word terms, some with
// letters beyond ASCII.
std::string dictionary_word(std::mt19937& random) {
  static constexpr const char* kSyllables[] = {"ka", "lin",  "tor", "ber", "ex", "ion", "ard", "wi",
                                               "mo", "sten", "gra", "phy", "qu", "el",  "dra", "nos",
                                               "vi", "zen",  "ma",  "rü",  "té", "ço",  "hal", "ström"};
  std::uniform_int_distribution<int> syllable(0, std::size(kSyllables) - 1);
  std::uniform_int_distribution<int> syllables(2, 4);
  std::uniform_int_distribution<int> percent(0, 99);
  const auto one_word = [&] {
    std::string word;
    for (int n = syllables(random); n > 0; --n) word += kSyllables[syllable(random)];
    if (percent(random) < 35 && word[0] >= 'a' && word[0] <= 'z')
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
  };
  std::string word = one_word();
  if (percent(random) < 15) {
    word += ' ';
    word += one_word();
  }
  return word;
}

// What the recogniser heard instead: one to three lower-case words.
std::string misheard_phrase(std::mt19937& random) {
  static constexpr const char* kWords[] = {"the", "car", "lint",  "tore", "bear", "wee", "mow", "grass",
                                           "fee", "dry", "knows", "vee",  "then", "ma",  "row", "tea"};
  std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> words(1, 3);
  std::string phrase = kWords[word(random)];
  for (int n = words(random) - 1; n > 0; --n) {
    phrase += ' ';
    phrase += kWords[word(random)];
  }
  return phrase;
}

services::Settings dictionary_of(std::size_t words, std::size_t corrections) {
  std::mt19937 random(20240601);
  services::Settings settings = services::default_settings();
  settings.words.reserve(words);
  for (std::size_t i = 0; i < words; ++i) settings.words.push_back(dictionary_word(random));
  settings.heard.reserve(corrections);
  for (std::size_t i = 0; i < corrections; ++i)
    settings.heard.push_back({misheard_phrase(random), dictionary_word(random)});
  return settings;
}

// The size of the file that save_settings writes, or nothing when it refuses the record.
std::optional<std::uintmax_t> saved_size(const fs::path& folder, const services::Settings& settings) {
  if (!services::save_settings(folder, settings, services::SettingsSource::File)) return std::nullopt;
  return fs::file_size(folder / "settings.json");
}

std::uintmax_t saved_size_or_exit(const fs::path& folder, const services::Settings& settings) {
  const auto size = saved_size(folder, settings);
  if (!size) {
    std::fprintf(stderr, "the record could not be saved in %s\n", folder.c_str());
    std::exit(1);
  }
  return *size;
}

// The largest dictionary of the realistic kind whose written file keeps within the bound.
std::uintmax_t write_largest_within_bound(const fs::path& folder) {
  const double bytes_per_pair =
      static_cast<double>(saved_size_or_exit(folder, dictionary_of(10'000, 10'000))) / 10'000;
  auto pairs =
      static_cast<std::size_t>(static_cast<double>(services::kMaxSettingsFileBytes) / bytes_per_pair);
  for (;; pairs -= pairs / 200) {
    if (const auto size = saved_size(folder, dictionary_of(pairs, pairs))) return *size;
  }
}

// A file of just the bound's size holding empty words only.
std::uintmax_t write_empty_words_at_bound(const fs::path& folder) {
  std::ofstream out(folder / "settings.json", std::ios::binary);
  std::string text = "{\"words\":[\"\"";
  while (text.size() + 3 + 2 <= services::kMaxSettingsFileBytes) text += ",\"\"";
  text += "]}";
  out << text;
  return text.size();
}

long status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = 0;
  while (status >> name) {
    if (name == key) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// What one load adds to the peak resident memory of a fresh child process, in MiB.
double peak_memory_of_load_mib(const fs::path& folder) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // The memory that the parent freed goes back to the system, and the peak
    // inherited from the parent is set to what the child holds now (5).
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kib("VmRSS:");
    benchmark::DoNotOptimize(services::load_settings(folder));
    const long added = status_kib("VmHWM:") - before;
    (void)!::write(pipe_ends[1], &added, sizeof added);
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  long added = -1;
  (void)!::read(pipe_ends[0], &added, sizeof added);
  ::close(pipe_ends[0]);
  ::waitpid(child, nullptr, 0);
  return static_cast<double>(added) / 1024;
}

void load(benchmark::State& state, const fs::path* folder, std::uintmax_t size) {
  const auto loaded = services::load_settings_and_source(*folder);
  if (loaded.source != services::SettingsSource::File) {
    state.SkipWithError("the file does not read back");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(services::load_settings(*folder));
  state.counters["file_MiB"] = static_cast<double>(size) / (1 << 20);
  state.counters["words"] = static_cast<double>(loaded.settings.words.size());
  state.counters["corrections"] = static_cast<double>(loaded.settings.heard.size());
  state.counters["peak_MiB"] = peak_memory_of_load_mib(*folder);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// One click's save: the record over the file it replaces.
void save(benchmark::State& state, const services::Settings* settings) {
  test_support::TempFolder folder;
  for (auto _ : state) {
    if (!services::save_settings(folder.path(), *settings, services::SettingsSource::File)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  test_support::TempFolder tenth;
  test_support::TempFolder large;
  test_support::TempFolder at_bound;
  test_support::TempFolder empty_words;
  const auto tenth_size = saved_size_or_exit(tenth.path(), dictionary_of(10'000, 10'000));
  const auto large_size = saved_size_or_exit(large.path(), dictionary_of(100'000, 100'000));
  const auto at_bound_size = write_largest_within_bound(at_bound.path());
  const auto empty_words_size = write_empty_words_at_bound(empty_words.path());

  benchmark::RegisterBenchmark("load/10k words, 10k corrections", load, &tenth.path(), tenth_size)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/100k words, 100k corrections", load, &large.path(), large_size)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/as many as the bound holds", load, &at_bound.path(), at_bound_size)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/empty words up to the bound", load, &empty_words.path(),
                               empty_words_size)
      ->Unit(benchmark::kMillisecond);
  const services::Settings defaults = services::default_settings();
  const services::Settings large_record = dictionary_of(100'000, 100'000);
  benchmark::RegisterBenchmark("save/the defaults", save, &defaults)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("save/100k words, 100k corrections", save, &large_record)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
