#include "testing/temp_folder.h"

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = std::filesystem::temp_directory_path() / ("pell-test-" + std::to_string(random()));
    // create_directory tells whether the folder is new, so no two tests share one.
    std::error_code error;
    if (!std::filesystem::create_directory(path_, error)) continue;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
    if (!error) return;
  }
  std::abort();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
