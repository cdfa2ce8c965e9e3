// The program's entry: everything from the start of the process until the
// shell's event loop runs.
#pragma once

namespace window {

// Returns only when start-up fails, with the exit status 101; otherwise the
// process ends inside the shell's event loop with status 0.
int app_main(int argc, char** argv);

}  // namespace window
