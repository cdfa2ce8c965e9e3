#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build
# (unit, browser and end-to-end tests), the sanitizer build (unit tests under
# ASan + UBSan), the fuzz build (each fuzzer for a short while) and the Windows
# build (cross-built with mingw-w64, its tests run under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPELL_SANITIZE=ON -DPELL_BENCH=OFF -DPELL_PAGE_DIST="$PWD/build/page/dist" >/dev/null
cmake --build build-asan -j "$jobs"

echo "== fuzz build"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELL_FUZZ=ON \
  -DPELL_BENCH=OFF -DPELL_GUI=OFF -DPELL_FUZZ_SECONDS="${PELL_FUZZ_SECONDS:-20}" >/dev/null
cmake --build build-fuzz -j "$jobs"

echo "== windows build"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win -j "$jobs"

echo "== sanitizer tests"
(cd build-asan && ctest -L unit -j "$jobs")
echo "== fuzz tests"
(cd build-fuzz && ctest -L fuzz -j "$jobs")
echo "== tests"
(cd build && ctest -j "$jobs")
echo "== windows tests"
(cd build-win && ctest -j "$jobs")
