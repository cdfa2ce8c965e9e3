/*
 * Maps the command-line flags to the page URL and the window's inner size. Because --welcome is
 * tested before --history, welcome wins when both are given.
 */
#include "window/src/main/start_view.h"

#include <algorithm>

namespace window {

StartView choose_start_view(std::span<const std::string> args) {
  auto given = [&](std::string_view flag) { return std::ranges::find(args, flag) != args.end(); };
  if (given("--welcome")) return {"settings.html?view=welcome", 460, 590};
  if (given("--history")) return {"settings.html?view=history", 380, 560};
  return {"settings.html?view=settings", 380, 560};
}

}  // namespace window
