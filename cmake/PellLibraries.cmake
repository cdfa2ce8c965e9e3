# The libraries from outside the project that both platforms use, as targets named
# pell::<name>: Debian's through pkg-config on Linux, compiled from source by
# third-party/ for Windows. GoogleTest's targets are GTest::* on both.
if(WIN32)
  add_subdirectory(${PROJECT_SOURCE_DIR}/third-party ${PROJECT_BINARY_DIR}/third-party)
  return()
endif()

find_package(GTest REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
# Debian's utf8proc 2.8 reports itself as 2.6.0 in its .pc file, so no version is asked.
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET GLOBAL libutf8proc)
add_library(pell::sqlite3 ALIAS PkgConfig::SQLITE3)
add_library(pell::utf8proc ALIAS PkgConfig::UTF8PROC)
if(PELL_GUI)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
  add_library(pell::brotlidec ALIAS PkgConfig::BROTLIDEC)
endif()
