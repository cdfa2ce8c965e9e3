// How old a history entry is, as the history view shows it.
#pragma once

#include <chrono>
#include <string>

namespace window {

// Seconds since 1970 as a 64-bit float: whole seconds plus the nanoseconds
// divided by 10^9. A time before 1970 counts as 0.
double seconds_since_epoch(std::chrono::system_clock::time_point time);

// "now" under a minute, then whole minutes ("1m".."59m"), hours ("1h".."23h")
// and days ("1d", ...), each rounded down. An entry from the future (or a
// time that is not a number) is "now"; not translated.
std::string age_label(double now, double at);

}  // namespace window
