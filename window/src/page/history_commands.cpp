#include "window/src/page/history_commands.h"

#include <memory>
#include <span>

#include "core/src/chars/utf8.h"
#include "core/src/chars/white_space.h"
#include "core/src/history/fetch.h"
#include "core/src/history/history.h"
#include "core/src/history/reader.h"
#include "core/src/history/recent_entries.h"
#include "core/src/history/search.h"
#include "json/json.h"
#include "window/src/page/age_label.h"

namespace window {
namespace {

std::filesystem::path database_path(const AppState& state) {
  return state.dirs.history_dir / "History.sqlite";
}

std::vector<history::HistoryEntry> matching_entries(history::History& store, const std::string& text) {
  auto reader = history::open_reader(store);
  if (!reader || !*reader) return {};
  std::vector<std::int64_t> ids = history::search_ids(**reader, text);
  if (ids.size() > kHistoryLimit) ids.resize(kHistoryLimit);
  return history::fetch_entries(**reader, ids);
}

}  // namespace

std::string trim_white_space(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto decoded = chars::decode_code_point(text, begin);
    if (!chars::is_white_space(decoded.code_point)) break;
    begin += decoded.length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const auto decoded = chars::decode_code_point(text, at);
    at += decoded.length;
    if (!chars::is_white_space(decoded.code_point)) end = at;
  }
  return text.substr(begin, end - begin);
}

std::string history_items_json(const std::vector<history::HistoryEntry>& entries, double now) {
  json::Writer out;
  out.begin_array();
  for (const history::HistoryEntry& entry : entries) {
    out.begin_object()
        .key("id")
        .number(entry.id)
        .key("text")
        .string(entry.text)
        .key("app")
        .string_or_null(entry.app)
        .key("when")
        .string(age_label(now, entry.at))
        .end_object();
  }
  out.end_array();
  return out.take();
}

Answer history(const AppState& state, const std::string& query, const PageServices& services) {
  std::vector<history::HistoryEntry> entries;
  {
    history::History store(database_path(state));
    const std::string text = trim_white_space(query);
    if (text.empty()) {
      if (auto recent = history::recent_entries(store, kHistoryLimit)) entries = std::move(*recent);
    } else {
      entries = matching_entries(store, text);
    }
  }
  return history_items_json(entries, seconds_since_epoch(services.clock()));
}

Answer copy_history(const AppState& state, std::int64_t id, const PageServices& services) {
  std::string text;
  {
    history::History store(database_path(state));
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
