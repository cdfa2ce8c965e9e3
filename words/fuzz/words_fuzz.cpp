// Feeds arbitrary bytes to every reader of outside text in the library: as a
// template to the formatter, as a language tag and a LANGUAGE value, and as a
// string table. None may crash or read out of bounds, and whatever they give
// back stays within what they promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "words/src/lib/format.h"
#include "words/src/lib/language.h"
#include "words/src/lib/words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<words::FormatArg> args = {words::Text{"A"}, words::Int{-42}, words::Text{""}};
  const std::string formatted = words::format_message(text, args);
  if (text.find('%') == std::string_view::npos && formatted != text) std::abort();
  words::format_message(text, {});

  auto known = [](std::string_view code) {
    for (std::string_view language : words::kLanguages) {
      if (language == code) return true;
    }
    return false;
  };
  if (auto code = words::normalize_language(text); code && !known(*code)) std::abort();
  const std::string_view chosen = words::choose_language({
      .preferred_ui_languages = {},
      .locale_name = std::nullopt,
      .variable = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "LANGUAGE") return std::string(text);
        return std::nullopt;
      },
  });
  if (!known(chosen)) std::abort();

  words::parse_texts(text);
  return 0;
}
