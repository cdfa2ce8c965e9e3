// Arbitrary bytes as the core's reply line: parsing must not crash, and JSON
// white space around the line changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "window/services/core_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto response = services::parse_response(line);
  if (services::parse_response(" \t" + std::string(line) + "\r\n") != response) std::abort();
  return 0;
}
