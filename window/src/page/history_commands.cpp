/*
 * Answers the history view's two commands from the database at history_database. history either
 * reads the newest entries or searches for the trimmed query, takes at most kHistoryLimit of them
 * and serializes them with ages measured against the services' clock. copy_history looks up one
 * entry by id and hands its text to the clipboard service. Each of its failures becomes the error
 * text of the answer.
 */
#include "window/src/page/history_commands.h"

#include <cassert>
#include <charconv>

#include "json/json.h"
#include "text/white_space.h"
#include "window/src/page/age_label.h"

namespace window {

std::filesystem::path history_database(const AppState& state) {
  return state.dirs.history_dir / "History.sqlite";
}

std::string history_items_json(const std::vector<history::HistoryEntry>& entries, double now) {
  // Written straight into one buffer of about the right size: with a hundred
  // entries the answer is tens of kilobytes, and this runs on every keystroke
  // in the search box.
  std::size_t size = 2;
  // Each entry is estimated at 64 bytes for its keys, id and age, plus its text and app. Escaping
  // can exceed this, and the string then grows. For example, 100 entries of 200 characters with no
  // app reserve 2 + 100 × 264 = 26402 bytes.
  for (const history::HistoryEntry& entry : entries)
    size += 64 + entry.text.size() + entry.app.value_or("").size();
  std::string out;
  out.reserve(size);
  out += '[';
  char digits[24];
  for (const history::HistoryEntry& entry : entries) {
    // Anything beyond the opening '[' means an earlier entry was written, so every entry except
    // the first gets a leading comma.
    if (out.size() > 1) out += ',';
    out += R"({"id":)";
    // to_chars writes the decimal id into the buffer and returns the end of what it wrote, so only
    // those digits are appended.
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
  const std::filesystem::path database = history_database(state);
  const std::string search_text(text::trim_white_space(query));
  std::vector<history::HistoryEntry> entries;
  // A query made only of white space counts as empty and shows the newest entries.
  if (search_text.empty()) {
    // When recent_entries fails, entries stays empty and the answer is "[]".
    if (auto recent = history::recent_entries(database, kHistoryLimit)) entries = std::move(*recent);
  } else {
    entries = history::newest_matches(database, search_text, kHistoryLimit);
  }
  assert(entries.size() <= kHistoryLimit);
  return history_items_json(entries, seconds_since_epoch(services.clock()));
}

Answer copy_history(const AppState& state, std::int64_t id, const PageServices& services) {
  auto found = history::look_up_entry(history_database(state), id);
  if (!found) return std::unexpected(std::move(found.error()));
  // The checks run in order, so a store error is reported before a missing database, and a missing
  // database before a missing entry.
  if (!found->database_exists) return std::unexpected(std::string("no history"));
  if (!found->entry) return std::unexpected(std::string("entry not found"));
  if (auto copied = services.copy_to_clipboard(found->entry->text); !copied)
    return std::unexpected(std::move(copied.error()));
  return null_answer();
}

}  // namespace window
