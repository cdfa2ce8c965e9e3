// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>

namespace test_support {

class TempFolder {
 public:
  // A new folder of a name that no other test, of this build or another one
  // running at the same time, has in use; only its owner may enter it, as
  // mkdtemp makes them (a home or runtime folder must not be shared).
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
