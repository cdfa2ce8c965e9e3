// pell-window on a page that never calls `ready`, for the fallback test.
#include "window/src/main/app_main.h"

namespace config {
AssetTable silent_page_assets();
}

int main(int argc, char** argv) {
  return window::app_main(argc, argv, config::silent_page_assets);
}
