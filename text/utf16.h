// Conversions between UTF-8 and the UTF-16 that the Windows interfaces speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace utf16 {

// The UTF-16 units of a UTF-8 text, characters above U+FFFF as surrogate
// pairs. A byte that starts no well-formed sequence becomes U+FFFD.
std::u16string from_utf8(std::string_view text);

// The UTF-8 form of UTF-16 units; nothing when an unpaired surrogate stands
// anywhere in them.
std::optional<std::string> to_utf8(std::u16string_view units);

// The same, with every unpaired surrogate replaced by U+FFFD.
std::string to_utf8_replacing(std::u16string_view units);

}  // namespace utf16
