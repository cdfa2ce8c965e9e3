#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window.
# Arguments pass through to the program (--history, --welcome).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pell-window
exec build/window/pell-window "$@"
