/*
 * Converts clock times to seconds as doubles and turns the difference of two such values into the
 * short age text the history view shows.
 */
#include "window/src/page/age_label.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace window {

double seconds_since_epoch(std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  // Times before 1970 are clamped so the result is never negative.
  if (since < std::chrono::system_clock::duration::zero()) return 0;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
  return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::string age_label(double now, double at) {
  double age = now - at;
  // Writing the test as !(age > 0) also catches NaN, because every comparison with NaN is false.
  if (!(age > 0)) age = 0;  // also NaN
  // 2^64 is the first double that no longer fits.
  constexpr double kPastUnsigned = 18446744073709551616.0;
  // Converting a double of 2^64 or more to uint64 is undefined, so such ages saturate. Example: an
  // age of 7200.5 truncates to 7200, giving "2h"; 90000 gives "1d".
  const std::uint64_t seconds =
      age >= kPastUnsigned ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(age);
  if (seconds < 60) return "now";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m";
  if (seconds < 86400) return std::to_string(seconds / 3600) + "h";
  return std::to_string(seconds / 86400) + "d";
}

}  // namespace window
