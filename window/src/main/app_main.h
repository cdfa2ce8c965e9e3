// The program's entry: everything from the start of the process until the
// shell's event loop runs.
#pragma once

#include "window/config/asset_table.h"

namespace window {

// Returns only when start-up fails, with the exit status 101; otherwise the
// process ends inside the shell's event loop with status 0. `page_assets`
// gives the page files (a test build passes a page of its own).
int app_main(int argc, char** argv, config::AssetTable (*page_assets)() = config::embedded_assets);

}  // namespace window
