#include "window/src/page/history_commands.h"

#include <charconv>
#include <cstring>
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

std::vector<history::HistoryEntry> matching_entries(history::History& store, const std::string& text) {
  auto reader = history::open_reader(store);
  if (!reader || !*reader) return {};
  std::vector<std::int64_t> ids = history::search_ids(**reader, text);
  if (ids.size() > kHistoryLimit) ids.resize(kHistoryLimit);
  return history::fetch_entries(**reader, ids);
}

// True when some byte of `text` must be escaped in JSON: a control character,
// the quotation mark or the backslash. Eight bytes at a time (the classic
// "has a byte less than n / equal to n" word tests, exact as a whole), since
// this scan is most of the cost of writing the history answer.
bool needs_json_escaping(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t found = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    found |=
        ((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
  }
  if (found & kHighBits) return true;
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == '"' || c == '\\') return true;
  }
  return false;
}

// Appends `text` as a JSON string; most dictations need no escaping and are
// copied whole.
void append_json_text(std::string& out, std::string_view text) {
  if (needs_json_escaping(text)) {
    json::append_string(out, text);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

std::filesystem::path history_database(const AppState& state) {
  return state.dirs.history_dir / "History.sqlite";
}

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
    append_json_text(out, entry.text);
    out += R"(,"app":)";
    if (entry.app) {
      append_json_text(out, *entry.app);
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
