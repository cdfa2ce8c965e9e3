/*
 * Turns one reply line from the core into a Response with the JSON reader. json::read_record hands
 * each member it finds to read_member, together with that member's position in kKeys, and the
 * position picks the field to fill. parse_response accepts the result only when ok was read and
 * the whole line was consumed.
 */
#include "window/services/core_response.h"

#include <array>

#include "json/json.h"
#include "json/record.h"

namespace services {
namespace {

using json::Reader;
using Status = json::Result<void>;

// An optional member: null leaves it absent.
template <typename T, typename Read>
Status read_optional(Reader& reader, std::optional<T>& field, Read read) {
  // Null consumes its token and leaves the field as it stands, which is absent in a fresh
  // Response.
  if (reader.peek() == json::Kind::Null) return reader.null();
  auto value = read(reader);
  if (!value) return std::unexpected(std::move(value.error()));
  field = static_cast<T>(std::move(*value));
  return {};
}

Status read_text(Reader& reader, std::optional<std::string>& field) {
  return read_optional(reader, field, [](Reader& r) { return r.string(); });
}

Status read_member(Reader& reader, std::size_t index, Response& response) {
  switch (index) {
    // ok takes no null: a null here fails the read instead of leaving ok false.
    case 0: {
      auto ok = reader.boolean();
      if (!ok) return std::unexpected(std::move(ok.error()));
      response.ok = *ok;
      return {};
    }
    case 1:
      return read_text(reader, response.phase);
    case 2:
      return read_text(reader, response.model);
    case 3:
      // 255 is the largest value accepted, so the cast to std::uint8_t in read_optional cannot
      // wrap.
      return read_optional(reader, response.model_percent, [](Reader& r) { return r.unsigned_integer(255); });
    case 4:
      return read_text(reader, response.hotkey_backend);
    case 5:
      return read_optional(reader, response.can_paste, [](Reader& r) { return r.boolean(); });
    case 6:
      return read_text(reader, response.update_available);
    default:
      return read_text(reader, response.version);
  }
}

// This order must match the case numbers in read_member; parse_response requires index 0, ok.
constexpr std::array<std::string_view, 8> kKeys = {
    "ok", "phase", "model", "model_percent", "hotkey_backend", "can_paste", "update_available", "version",
};

}  // namespace

std::optional<Response> parse_response(std::string_view line) {
  Reader reader(line);
  Response response;
  const auto read = json::read_record(
      reader, kKeys, [&response](Reader& r, std::size_t index) { return read_member(r, index, response); });
  // ok must be there, and nothing beyond the eight members.
  if (!read || !read->has(0) || read->more_values || !reader.finish()) return std::nullopt;
  return response;
}

}  // namespace services
