#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal build
# (unit, browser and end-to-end tests), the sanitizer build (unit tests under
# ASan + UBSan), the fuzz build (each fuzzer for a short while; PELL_FUZZ_SECONDS
# sets how long), the Windows build (cross-built with mingw-w64, its tests run
# under Wine) and the build without the GUI (unit tests), and clang-tidy over the
# normal build's sources.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

# Each phase is announced with the seconds since the start, for a look at where the time goes.
phase() { echo "== $1 (${SECONDS}s)"; }

# The builds are the presets of CMakePresets.json (warnings are errors in each).
phase "build"
cmake --preset normal >/dev/null
cmake --build --preset normal -j "$jobs"

phase "sanitizer build"
cmake --preset sanitizer >/dev/null
cmake --build --preset sanitizer -j "$jobs"

phase "fuzz build"
cmake --preset fuzz ${PELL_FUZZ_SECONDS:+"-DPELL_FUZZ_SECONDS=$PELL_FUZZ_SECONDS"} >/dev/null
cmake --build --preset fuzz -j "$jobs"

phase "windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

phase "gui-off build"
cmake --preset gui-off >/dev/null
cmake --build --preset gui-off -j "$jobs"

phase "tidy"
bash scripts/tidy.sh build "$jobs"

phase "sanitizer tests"
ctest --preset sanitizer -j "$jobs"
phase "fuzz tests"
ctest --preset fuzz -j "$jobs"
phase "tests"
ctest --preset normal -j "$jobs"
phase "gui-off tests"
ctest --preset gui-off -j "$jobs"
phase "windows tests"
ctest --preset windows -j "$jobs"
phase "done"
