#include "window/services/core_response.h"

#include <array>

#include "json/json.h"

namespace services {
namespace {

using json::Reader;

bool read_text(Reader& reader, std::optional<std::string>& field) {
  if (reader.peek() == json::Kind::Null) return reader.null().has_value();
  auto text = reader.string();
  if (!text) return false;
  field = std::move(*text);
  return true;
}

bool read_member(Reader& reader, std::size_t index, Response& response) {
  switch (index) {
    case 0: {
      auto ok = reader.boolean();
      if (!ok) return false;
      response.ok = *ok;
      return true;
    }
    case 1:
      return read_text(reader, response.phase);
    case 2:
      return read_text(reader, response.model);
    case 3: {
      if (reader.peek() == json::Kind::Null) return reader.null().has_value();
      auto percent = reader.unsigned_integer(255);
      if (!percent) return false;
      response.model_percent = static_cast<std::uint8_t>(*percent);
      return true;
    }
    case 4:
      return read_text(reader, response.hotkey_backend);
    case 5: {
      if (reader.peek() == json::Kind::Null) return reader.null().has_value();
      auto can_paste = reader.boolean();
      if (!can_paste) return false;
      response.can_paste = *can_paste;
      return true;
    }
    case 6:
      return read_text(reader, response.update_available);
    default:
      return read_text(reader, response.version);
  }
}

constexpr std::array<std::string_view, 8> kKeys = {
    "ok", "phase", "model", "model_percent", "hotkey_backend", "can_paste", "update_available", "version",
};

bool read_object(Reader& reader, Response& response) {
  if (!reader.begin_object()) return false;
  std::array<bool, kKeys.size()> seen{};
  for (;;) {
    auto key = reader.next_key();
    if (!key) return false;
    if (!*key) break;
    std::size_t index = 0;
    while (index < kKeys.size() && kKeys[index] != **key) ++index;
    if (index == kKeys.size()) {
      if (!reader.skip()) return false;
      continue;
    }
    if (seen[index]) return false;
    seen[index] = true;
    if (!read_member(reader, index, response)) return false;
  }
  return seen[0];
}

bool read_array(Reader& reader, Response& response) {
  if (!reader.begin_array()) return false;
  for (std::size_t index = 0;; ++index) {
    auto more = reader.has_element();
    if (!more) return false;
    if (!*more) return index > 0;  // ok must be there
    if (index == kKeys.size()) return false;
    if (!read_member(reader, index, response)) return false;
  }
}

}  // namespace

std::optional<Response> parse_response(std::string_view line) {
  Reader reader(line);
  Response response;
  bool valid = false;
  switch (reader.peek()) {
    case json::Kind::Object:
      valid = read_object(reader, response);
      break;
    case json::Kind::Array:
      valid = read_array(reader, response);
      break;
    default:
      return std::nullopt;
  }
  if (!valid || !reader.finish()) return std::nullopt;
  return response;
}

}  // namespace services
