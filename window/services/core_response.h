// The core's reply on the local link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Members in wire order (the order of the array form). An optional member is
// absent when the reply leaves it out or gives null.
struct Response {
  bool ok = false;
  std::optional<std::string> phase = std::nullopt;
  std::optional<std::string> model = std::nullopt;
  std::optional<std::uint8_t> model_percent = std::nullopt;
  std::optional<std::string> hotkey_backend = std::nullopt;
  std::optional<bool> can_paste = std::nullopt;
  std::optional<std::string> update_available = std::nullopt;
  std::optional<std::string> version = std::nullopt;

  bool operator==(const Response&) const = default;
};

// One reply line (its line feed may be included): a JSON object of the eight
// keys (ok required, each at most once, other keys skipped) or an array of one
// to eight values in member order, with only JSON white space around it.
// Nothing when the line is anything else.
std::optional<Response> parse_response(std::string_view line);

}  // namespace services
