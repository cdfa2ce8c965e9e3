// The program's shell-managed state: built once at start-up, read by every
// page command but `ready`, never changed.
#pragma once

#include "window/services/app_dirs.h"
#include "words/src/lib/words.h"

namespace window {

struct AppState {
  services::AppDirs dirs;
  words::Words ui_words;
};

}  // namespace window
