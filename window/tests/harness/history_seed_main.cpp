// Writes a history database for tests, with the store's schema.
//
//   pell-history-seed DATABASE < entries.json
//
// entries.json is an array of {"id": 3, "age": 120, "text": "...", "app": "Mail"}:
// `age` is how many seconds before now the entry was dictated, `app` may be
// null or left out.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "json/json.h"
#include "window/tests/harness/seed_history.h"

namespace {

using window::testing::SeedEntry;

// Reads the value of the member `key` into `entry`.
json::Result<void> read_member(json::Reader& reader, const std::string& key, double now, SeedEntry& entry) {
  // Each known key reads one JSON value into its field; "app" may be null, which leaves entry.app
  // as it was, and any other key fails the whole input.
  if (key == "id") {
    auto id = reader.signed_integer();
    if (!id) return std::unexpected(id.error());
    entry.id = *id;
  } else if (key == "age") {
    auto age = reader.signed_integer();
    if (!age) return std::unexpected(age.error());
    // The age becomes an absolute time: with now at 1000.0 seconds since the epoch, an age of 120
    // stores at = 880.0.
    entry.at = now - static_cast<double>(*age);
  } else if (key == "text") {
    auto value = reader.string();
    if (!value) return std::unexpected(value.error());
    entry.text = std::move(*value);
  } else if (key == "app" && reader.peek() == json::Kind::Null) {
    return reader.null();
  } else if (key == "app") {
    auto value = reader.string();
    if (!value) return std::unexpected(value.error());
    entry.app = std::move(*value);
  } else {
    return std::unexpected("unknown key " + key);
  }
  return {};
}

json::Result<SeedEntry> read_entry(json::Reader& reader, double now) {
  SeedEntry entry;
  if (auto begun = reader.begin_object(); !begun) return std::unexpected(begun.error());
  while (true) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(key.error());
    // A key read with no value means the object has closed, so the entry is complete; members left
    // out keep SeedEntry's defaults.
    if (!*key) return entry;
    if (auto read = read_member(reader, **key, now, entry); !read) return std::unexpected(read.error());
  }
}

json::Result<std::vector<SeedEntry>> read_entries(std::string_view text, double now) {
  json::Reader reader(text);
  std::vector<SeedEntry> entries;
  if (auto begun = reader.begin_array(); !begun) return std::unexpected(begun.error());
  while (true) {
    auto more = reader.has_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto entry = read_entry(reader, now);
    if (!entry) return std::unexpected(entry.error());
    entries.push_back(std::move(*entry));
  }
  // A failure at finish discards every entry read so far.
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pell-history-seed DATABASE < entries.json\n", stderr);
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  // now is taken once, so every entry's age is measured from the same instant, in seconds as a
  // double.
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto entries = read_entries(text, now);
  // Bad input exits with 2, like a usage error, which tells it apart from a failure to write the
  // database (exit 1).
  if (!entries) {
    std::fprintf(stderr, "pell-history-seed: entries: %s\n", entries.error().c_str());
    return 2;
  }
  if (auto seeded = window::testing::seed_history(argv[1], *entries); !seeded) {
    std::fprintf(stderr, "pell-history-seed: %s\n", seeded.error().c_str());
    return 1;
  }
  return 0;
}
