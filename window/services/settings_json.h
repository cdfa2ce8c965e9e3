// The text form of the preferences record in settings.json.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "window/services/settings.h"

namespace services {

// Reads a whole settings text: an object of the sixteen keys (absent keys take
// their defaults, unknown keys are skipped, a repeated known key is an error)
// or an array of up to sixteen values in field order. Any breach of the rules,
// text after the value included, is an error of the whole reading.
std::expected<Settings, std::string> settings_from_json(std::string_view text);

// The text written to the file, without its final line feed: all sixteen keys
// in field order, two spaces of indentation per level.
std::string settings_to_json(const Settings& settings);

}  // namespace services
