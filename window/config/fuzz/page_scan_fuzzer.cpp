// Any bytes as an HTML page: the scanner must stay inside the text, and every
// script it returns must be a piece of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "window/config/generator/page_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  for (const auto& script : config::generator::inline_scripts(html)) {
    if (script.size() > html.size() || (!script.empty() && html.find(script) == std::string_view::npos)) {
      std::abort();
    }
  }
  return 0;
}
