#include "window/src/page/history_commands.h"

#include <cassert>
#include <charconv>
#include <memory>
#include <span>

#include "core/src/history/fetch.h"
#include "core/src/history/history.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "json/json.h"
#include "text/white_space.h"
#include "window/src/page/age_label.h"

namespace window {
namespace {

std::vector<history::HistoryEntry> matching_entries(history::History& store, const std::string& text) {
  auto reader = history::open_reader(store);
  if (!reader || !*reader) return {};
  std::vector<std::int64_t> ids = history::search_ids(**reader, text);
  if (ids.size() > kHistoryLimit) ids.resize(kHistoryLimit);
  return history::fetch_entries(**reader, ids);
}

}  // namespace

std::filesystem::path history_database(const AppState& state) {
  return state.dirs.history_dir / "History.sqlite";
}

std::string history_items_json(const std::vector<history::HistoryEntry>& entries, double now) {
  // Written straight into one buffer of about the right size: with a hundred
  // entries the answer is tens of kilobytes, and this runs on every keystroke
  // in the search box.
  std::size_t size = 2;
  for (const history::HistoryEntry& entry : entries)
    size += 64 + entry.text.size() + entry.app.value_or("").size();
  std::string out;
  out.reserve(size);
  out += '[';
  char digits[24];
  for (const history::HistoryEntry& entry : entries) {
    if (out.size() > 1) out += ',';
    out += R"({"id":)";
    out.append(digits, std::to_chars(digits, digits + sizeof digits, entry.id).ptr);
    out += R"(,"text":)";
    json::append_string(out, entry.text);
    out += R"(,"app":)";
    if (entry.app) {
      json::append_string(out, *entry.app);
    } else {
      out += "null";
    }
    out += R"(,"when":)";
    json::append_string(out, age_label(now, entry.at));
    out += '}';
  }
  out += ']';
  return out;
}

Answer history(const AppState& state, const std::string& query, const PageServices& services) {
  std::vector<history::HistoryEntry> entries;
  {
    history::History store(history_database(state));
    const std::string search_text(text::trim_white_space(query));
    if (search_text.empty()) {
      if (auto recent = history::recent_entries(store, kHistoryLimit)) entries = std::move(*recent);
    } else {
      entries = matching_entries(store, search_text);
    }
  }
  assert(entries.size() <= kHistoryLimit);
  return history_items_json(entries, seconds_since_epoch(services.clock()));
}

Answer copy_history(const AppState& state, std::int64_t id, const PageServices& services) {
  std::string text;
  {
    history::History store(history_database(state));
    auto reader = history::open_reader(store);
    if (!reader) return std::unexpected(std::move(reader.error()));
    if (!*reader) return std::unexpected(std::string("no history"));
    const std::int64_t ids[] = {id};
    std::vector<history::HistoryEntry> found = history::fetch_entries(**reader, ids);
    if (found.empty()) return std::unexpected(std::string("entry not found"));
    text = std::move(found.front().text);
  }
  if (auto copied = services.copy_to_clipboard(text); !copied)
    return std::unexpected(std::move(copied.error()));
  return null_answer();
}

}  // namespace window
