// pell-window whose application context cannot be built, for the start-up
// failure test.
#include <stdexcept>

#include "window/src/main/app_main.h"

namespace {

config::AssetTable no_page_assets() {
  throw std::runtime_error("no page files");
}

}  // namespace

int main(int argc, char** argv) {
  return window::app_main(argc, argv, no_page_assets);
}
