#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window.
# Arguments pass through to the program (--history, --welcome).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset normal >/dev/null
cmake --build --preset normal -j "$(nproc)" --target pell-window
exec build/window/pell-window "$@"
