// Feeds arbitrary bytes to the reader two ways: skipped as one value, and
// walked by a typed reading that recurses into what it finds. Neither may crash,
// and a text that the typed walk reads whole must also skip whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json.h"

namespace {

bool walk(json::Reader& reader, int depth) {
  switch (reader.peek()) {
    case json::Kind::Object: {
      if (!reader.begin_object()) return false;
      for (;;) {
        auto key = reader.next_key();
        if (!key) return false;
        if (!*key) return true;
        if (!walk(reader, depth + 1)) return false;
      }
    }
    case json::Kind::Array: {
      if (!reader.begin_array()) return false;
      for (;;) {
        auto more = reader.has_element();
        if (!more) return false;
        if (!*more) return true;
        if (!walk(reader, depth + 1)) return false;
      }
    }
    case json::Kind::String:
      return reader.string().has_value();
    case json::Kind::Number:
      return reader.signed_integer() || reader.unsigned_integer() || reader.skip();
    case json::Kind::True:
    case json::Kind::False:
      return reader.boolean().has_value();
    case json::Kind::Null:
      return reader.null().has_value();
    case json::Kind::Invalid:
      return false;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json::Reader skipper(text);
  const bool skipped = skipper.skip() && skipper.finish();
  json::Reader walker(text);
  const bool walked = walk(walker, 0) && walker.finish();
  if (walked && !skipped) __builtin_trap();
  return 0;
}
