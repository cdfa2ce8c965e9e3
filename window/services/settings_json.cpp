/*
 * Turns the preferences record into JSON text and back, driven by constant tables that pair each
 * key with a reader and a writer. The `member` template derives both from a pointer to a field,
 * and overloads of read_value and write_value per field type do the work, recursing through lists
 * and nested records. The top-level record starts from the defaults and keeps any field the text
 * leaves out. Nested shortcut and heard records must give every member. A list replaces its field
 * only after every element has read.
 */
#include "window/services/settings_json.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "json/json.h"
#include "json/record.h"

namespace services {
namespace {

using json::Reader;
using json::Writer;
template <typename T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

Status fail(std::string text) {
  return std::unexpected(std::move(text));
}

// Moves a successful value into the field; on an error the field keeps its former value and the
// reader's error text is passed on.
template <typename T>
Status assign(Result<T> value, T& field) {
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

// Each type of value a record holds, read and written one way.

Status read_value(Reader& reader, bool& field) {
  return assign(reader.boolean(), field);
}

Status read_value(Reader& reader, std::string& field) {
  return assign(reader.string(), field);
}

// The cast relies on the reader keeping the value within the UINT16_MAX it is given, so no bits
// are lost in narrowing.
Status read_value(Reader& reader, std::uint16_t& field) {
  auto value = reader.unsigned_integer(UINT16_MAX);
  if (!value) return std::unexpected(std::move(value.error()));
  field = static_cast<std::uint16_t>(*value);
  return {};
}

Status read_value(Reader& reader, std::uint64_t& field) {
  return assign(reader.unsigned_integer(), field);
}

// A JSON null clears the field and is then consumed by reader.null(). Any other kind must read as
// a string, and a failed string read leaves the field as it was.
Status read_value(Reader& reader, std::optional<std::string>& field) {
  if (reader.peek() == json::Kind::Null) {
    field.reset();
    return reader.null();
  }
  auto text = reader.string();
  if (!text) return std::unexpected(std::move(text.error()));
  field = std::move(*text);
  return {};
}

void write_value(Writer& writer, bool value) {
  writer.boolean(value);
}

void write_value(Writer& writer, const std::string& value) {
  writer.string(value);
}

void write_value(Writer& writer, std::uint16_t value) {
  writer.number(std::uint64_t{value});
}

void write_value(Writer& writer, std::uint64_t value) {
  writer.number(value);
}

void write_value(Writer& writer, const std::optional<std::string>& value) {
  writer.string_or_null(value);
}

// The records inside the record, defined after their tables below.
Status read_value(Reader& reader, ShortcutConfig& field);
Status read_value(Reader& reader, HeardEntry& entry);
void write_value(Writer& writer, const ShortcutConfig& value);
void write_value(Writer& writer, const HeardEntry& value);

// A list replaces the field only when all of it reads.
template <typename T>
Status read_value(Reader& reader, std::vector<T>& field) {
  // Elements go into a local list first, so an error in, say, the third element returns with
  // `field` still holding its old contents.
  std::vector<T> list;
  if (auto r = reader.begin_array(); !r) return r;
  for (;;) {
    auto more = reader.has_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    // Each element starts default-constructed; for shortcut and heard records every member is then
    // required, so no default survives a successful read.
    T element;
    if (auto r = read_value(reader, element); !r) return r;
    list.push_back(std::move(element));
  }
  field = std::move(list);
  return {};
}

template <typename T>
void write_value(Writer& writer, const std::vector<T>& list) {
  writer.begin_array();
  for (const auto& element : list) write_value(writer, element);
  writer.end_array();
}

// One member of a record: its key, and how its value reads and writes.
template <typename Record>
struct Member {
  std::string_view key;
  Status (*read)(Reader&, Record&);
  void (*write)(Writer&, const Record&);
};

// Recovers the record type from a pointer-to-member type: &HeardEntry::word, of type std::string
// HeardEntry::*, gives Of = HeardEntry.
template <typename>
struct MemberPointer;
template <typename Record, typename T>
struct MemberPointer<T Record::*> {
  using Of = Record;
};

// The lambdas capture nothing, so they convert to the plain function pointers in Member, which
// lets the tables below be constexpr arrays.
template <auto field>
constexpr auto member(std::string_view key) {
  using Record = MemberPointer<decltype(field)>::Of;
  return Member<Record>{
      key,
      [](Reader& reader, Record& record) { return read_value(reader, record.*field); },
      [](Writer& writer, const Record& record) { write_value(writer, record.*field); },
  };
}

// Reads the members that the text gives into `record`, leaving the others.
template <typename Record>
Result<json::RecordRead> read_members(Reader& reader, std::span<const Member<Record>> members,
                                      Record& record) {
  // The keys are handed over in table order, and read_record calls back with an index into that
  // same order, so `members[index]` is the matching member.
  std::array<std::string_view, json::kMaxRecordKeys> keys;
  assert(members.size() <= keys.size() && "the keys fit");
  for (std::size_t i = 0; i < members.size(); ++i) keys[i] = members[i].key;
  return json::read_record(reader, std::span(keys).first(members.size()),
                           [&](Reader& r, std::size_t index) { return members[index].read(r, record); });
}

// A record whose members are all required: an object with each key at most
// once (unknown keys skipped), or an array of exactly as many values, in order.
template <typename Record>
Status read_required_record(Reader& reader, std::span<const Member<Record>> members, Record& record) {
  // The checks run in a fixed order: surplus values first, then the first absent member. For
  // HeardEntry, the array ["a"] fails with "too few values in a record", while the object
  // {"heard":"a"} fails with "missing key word".
  auto read = read_members(reader, members, record);
  if (!read) return std::unexpected(std::move(read.error()));
  if (read->more_values) return fail("too many values in a record");
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (read->has(i)) continue;
    if (read->array_form) return fail("too few values in a record");
    return fail("missing key " + std::string(members[i].key));
  }
  return {};
}

// Every member, in table order.
template <typename Record>
void write_record(Writer& writer, std::span<const Member<Record>> members, const Record& record) {
  writer.begin_object();
  for (const auto& m : members) {
    writer.key(m.key);
    m.write(writer, record);
  }
  writer.end_object();
}

// Table order is also the value order of the array form: a shortcut may be written as [kind,
// key_code, modifiers].
constexpr std::array<Member<ShortcutConfig>, 3> kShortcutMembers = {{
    member<&ShortcutConfig::kind>("kind"),
    member<&ShortcutConfig::key_code>("key_code"),
    member<&ShortcutConfig::modifiers>("modifiers"),
}};

constexpr std::array<Member<HeardEntry>, 2> kHeardMembers = {{
    member<&HeardEntry::heard>("heard"),
    member<&HeardEntry::word>("word"),
}};

// Defined after the tables so that the arrays they read are complete; the forward declarations
// above let earlier templates name these overloads.
Status read_value(Reader& reader, ShortcutConfig& field) {
  return read_required_record<ShortcutConfig>(reader, kShortcutMembers, field);
}

Status read_value(Reader& reader, HeardEntry& entry) {
  return read_required_record<HeardEntry>(reader, kHeardMembers, entry);
}

void write_value(Writer& writer, const ShortcutConfig& value) {
  write_record<ShortcutConfig>(writer, kShortcutMembers, value);
}

void write_value(Writer& writer, const HeardEntry& value) {
  write_record<HeardEntry>(writer, kHeardMembers, value);
}

// In the record's order: the key order of the object form, the value order of
// the array form and the order the file is written in.
constexpr std::array<Member<Settings>, 16> kFields = {{
    member<&Settings::shortcut>("shortcut"),
    member<&Settings::shortcut_mode>("shortcut_mode"),
    member<&Settings::confirm_cancel>("confirm_cancel"),
    member<&Settings::submits>("submits"),
    member<&Settings::keeps_history>("keeps_history"),
    member<&Settings::polish>("polish"),
    member<&Settings::paragraphs>("paragraphs"),
    member<&Settings::paragraphs_always>("paragraphs_always"),
    member<&Settings::paragraphs_never>("paragraphs_never"),
    member<&Settings::muted>("muted"),
    member<&Settings::mic>("mic"),
    member<&Settings::words>("words"),
    member<&Settings::heard>("heard"),
    member<&Settings::pill>("pill"),
    member<&Settings::updates>("updates"),
    member<&Settings::welcomed>("welcomed"),
}};

}  // namespace

// The peek rejects a top-level scalar before anything is read. Starting from default_settings
// means an absent object key, or an array shorter than sixteen values, keeps the default. Unlike
// nested records, no member is required here. more_values marks an array longer than the table,
// and finish() refuses any text after the value.
std::expected<Settings, std::string> settings_from_json(std::string_view text) {
  Reader reader(text);
  if (const auto kind = reader.peek(); kind != json::Kind::Object && kind != json::Kind::Array) {
    return std::unexpected("settings are not an object or an array");
  }
  Settings settings = default_settings();
  auto read = read_members<Settings>(reader, kFields, settings);
  if (!read) return std::unexpected(std::move(read.error()));
  if (read->more_values) return std::unexpected("more than sixteen values");
  if (auto r = reader.finish(); !r) return std::unexpected(std::move(r.error()));
  return settings;
}

std::string settings_to_json(const Settings& settings) {
  // The pretty layout is the form written to settings.json; the caller appends the final line
  // feed.
  Writer writer(Writer::Layout::Pretty);
  write_record<Settings>(writer, kFields, settings);
  return writer.take();
}

}  // namespace services
