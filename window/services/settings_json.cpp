#include "window/services/settings_json.h"

#include <array>
#include <cstdint>
#include <functional>

#include "json/json.h"

namespace services {
namespace {

using json::Reader;
template <typename T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

Status fail(std::string text) {
  return std::unexpected(std::move(text));
}

template <typename T>
Status assign(Result<T> value, T& field) {
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

Status read_optional_string(Reader& reader, std::optional<std::string>& field) {
  if (reader.peek() == json::Kind::Null) {
    field.reset();
    return reader.null();
  }
  auto text = reader.string();
  if (!text) return std::unexpected(std::move(text.error()));
  field = std::move(*text);
  return {};
}

// A list replaces the field only when all of it reads.
template <typename T, typename ReadElement>
Status read_list(Reader& reader, std::vector<T>& field, ReadElement read_element) {
  std::vector<T> list;
  if (auto r = reader.begin_array(); !r) return r;
  for (;;) {
    auto more = reader.has_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    T element;
    if (auto r = read_element(reader, element); !r) return r;
    list.push_back(std::move(element));
  }
  field = std::move(list);
  return {};
}

Status read_strings(Reader& reader, std::vector<std::string>& field) {
  return read_list(reader, field, [](Reader& r, std::string& text) { return assign(r.string(), text); });
}

// A record whose members are all required: an object with each key at most
// once (unknown keys skipped), or an array of exactly as many values, in order.
template <std::size_t N>
Status read_required_record(Reader& reader, const std::array<std::string_view, N>& keys,
                            const std::function<Status(Reader&, std::size_t)>& read_member) {
  if (reader.peek() == json::Kind::Array) {
    if (auto r = reader.begin_array(); !r) return r;
    for (std::size_t i = 0; i < N; ++i) {
      auto more = reader.has_element();
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) return fail("too few values in a record");
      if (auto r = read_member(reader, i); !r) return r;
    }
    auto more = reader.has_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (*more) return fail("too many values in a record");
    return {};
  }
  if (auto r = reader.begin_object(); !r) return r;
  std::array<bool, N> seen{};
  for (;;) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    std::size_t index = 0;
    while (index < N && keys[index] != **key) ++index;
    if (index == N) {
      if (auto r = reader.skip(); !r) return r;
      continue;
    }
    if (seen[index]) return fail("repeated key " + **key);
    seen[index] = true;
    if (auto r = read_member(reader, index); !r) return r;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i]) return fail("missing key " + std::string(keys[i]));
  }
  return {};
}

Status read_shortcut(Reader& reader, ShortcutConfig& field) {
  static constexpr std::array<std::string_view, 3> keys = {"kind", "key_code", "modifiers"};
  ShortcutConfig shortcut;
  auto status = read_required_record(reader, keys, [&shortcut](Reader& r, std::size_t index) -> Status {
    switch (index) {
      case 0:
        return assign(r.string(), shortcut.kind);
      case 1: {
        auto code = r.unsigned_integer(UINT16_MAX);
        if (!code) return std::unexpected(std::move(code.error()));
        shortcut.key_code = static_cast<std::uint16_t>(*code);
        return {};
      }
      default:
        return assign(r.unsigned_integer(), shortcut.modifiers);
    }
  });
  if (!status) return status;
  field = std::move(shortcut);
  return {};
}

Status read_heard_entry(Reader& reader, HeardEntry& entry) {
  static constexpr std::array<std::string_view, 2> keys = {"heard", "word"};
  return read_required_record(reader, keys, [&entry](Reader& r, std::size_t index) -> Status {
    return assign(r.string(), index == 0 ? entry.heard : entry.word);
  });
}

Status read_heard(Reader& reader, std::vector<HeardEntry>& field) {
  return read_list(reader, field, read_heard_entry);
}

struct Field {
  std::string_view key;
  Status (*read)(Reader&, Settings&);
};

// In the record's order: the key order of the object form and the value order
// of the array form.
constexpr std::array<Field, 16> kFields = {{
    {"shortcut", [](Reader& r, Settings& s) { return read_shortcut(r, s.shortcut); }},
    {"shortcut_mode", [](Reader& r, Settings& s) { return read_optional_string(r, s.shortcut_mode); }},
    {"confirm_cancel", [](Reader& r, Settings& s) { return assign(r.boolean(), s.confirm_cancel); }},
    {"submits", [](Reader& r, Settings& s) { return assign(r.boolean(), s.submits); }},
    {"keeps_history", [](Reader& r, Settings& s) { return assign(r.boolean(), s.keeps_history); }},
    {"polish", [](Reader& r, Settings& s) { return assign(r.boolean(), s.polish); }},
    {"paragraphs", [](Reader& r, Settings& s) { return assign(r.boolean(), s.paragraphs); }},
    {"paragraphs_always", [](Reader& r, Settings& s) { return read_strings(r, s.paragraphs_always); }},
    {"paragraphs_never", [](Reader& r, Settings& s) { return read_strings(r, s.paragraphs_never); }},
    {"muted", [](Reader& r, Settings& s) { return assign(r.boolean(), s.muted); }},
    {"mic", [](Reader& r, Settings& s) { return read_optional_string(r, s.mic); }},
    {"words", [](Reader& r, Settings& s) { return read_strings(r, s.words); }},
    {"heard", [](Reader& r, Settings& s) { return read_heard(r, s.heard); }},
    {"pill", [](Reader& r, Settings& s) { return assign(r.string(), s.pill); }},
    {"updates", [](Reader& r, Settings& s) { return assign(r.boolean(), s.updates); }},
    {"welcomed", [](Reader& r, Settings& s) { return assign(r.boolean(), s.welcomed); }},
}};

Status read_object_form(Reader& reader, Settings& settings) {
  if (auto r = reader.begin_object(); !r) return r;
  std::array<bool, kFields.size()> seen{};
  for (;;) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return {};
    std::size_t index = 0;
    while (index < kFields.size() && kFields[index].key != **key) ++index;
    if (index == kFields.size()) {
      if (auto r = reader.skip(); !r) return r;
      continue;
    }
    if (seen[index]) return fail("repeated key " + **key);
    seen[index] = true;
    if (auto r = kFields[index].read(reader, settings); !r) return r;
  }
}

Status read_array_form(Reader& reader, Settings& settings) {
  if (auto r = reader.begin_array(); !r) return r;
  for (std::size_t index = 0;; ++index) {
    auto more = reader.has_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
    if (index == kFields.size()) return fail("more than sixteen values");
    if (auto r = kFields[index].read(reader, settings); !r) return r;
  }
}

}  // namespace

std::expected<Settings, std::string> settings_from_json(std::string_view text) {
  Reader reader(text);
  Settings settings = default_settings();
  Status status;
  switch (reader.peek()) {
    case json::Kind::Object:
      status = read_object_form(reader, settings);
      break;
    case json::Kind::Array:
      status = read_array_form(reader, settings);
      break;
    default:
      return std::unexpected("settings are not an object or an array");
  }
  if (!status) return std::unexpected(std::move(status.error()));
  if (auto r = reader.finish(); !r) return std::unexpected(std::move(r.error()));
  return settings;
}

std::string settings_to_json(const Settings& s) {
  json::Writer w(json::Writer::Layout::Pretty);
  const auto strings = [&w](const std::vector<std::string>& list) {
    w.begin_array();
    for (const auto& text : list) w.string(text);
    w.end_array();
  };
  w.begin_object();
  w.key("shortcut").begin_object();
  w.key("kind").string(s.shortcut.kind);
  w.key("key_code").number(std::uint64_t{s.shortcut.key_code});
  w.key("modifiers").number(s.shortcut.modifiers);
  w.end_object();
  w.key("shortcut_mode").string_or_null(s.shortcut_mode);
  w.key("confirm_cancel").boolean(s.confirm_cancel);
  w.key("submits").boolean(s.submits);
  w.key("keeps_history").boolean(s.keeps_history);
  w.key("polish").boolean(s.polish);
  w.key("paragraphs").boolean(s.paragraphs);
  w.key("paragraphs_always");
  strings(s.paragraphs_always);
  w.key("paragraphs_never");
  strings(s.paragraphs_never);
  w.key("muted").boolean(s.muted);
  w.key("mic").string_or_null(s.mic);
  w.key("words");
  strings(s.words);
  w.key("heard").begin_array();
  for (const auto& entry : s.heard) {
    w.begin_object();
    w.key("heard").string(entry.heard);
    w.key("word").string(entry.word);
    w.end_object();
  }
  w.end_array();
  w.key("pill").string(s.pill);
  w.key("updates").boolean(s.updates);
  w.key("welcomed").boolean(s.welcomed);
  w.end_object();
  return w.take();
}

}  // namespace services
