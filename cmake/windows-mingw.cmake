# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, so that
# std::thread and std::mutex work) and runs the test programs under Wine; the
# preset "windows" of CMakePresets.json uses it:
#
#   cmake --preset windows
#   cmake --build --preset windows -j4 && ctest --preset windows -j4
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in: the programs run without DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Each build tree gets its own Wine prefix, made on the first run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
