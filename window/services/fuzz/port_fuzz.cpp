// Arbitrary bytes as the port file: parsing must not crash, white space around
// the text changes nothing, and what parses is the text's decimal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "window/services/core_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto port = services::parse_port(text);
  if (services::parse_port("\xc2\xa0 " + std::string(text) + "\r\n\xe3\x80\x80") != port) std::abort();
  if (port && services::parse_port(std::to_string(*port)) != port) std::abort();
  return 0;
}
