#!/usr/bin/env bash
# Runs clang-tidy (the checks of the root .clang-tidy, every finding an error) over the
# project's own sources and headers, as the normal build compiles them:
#
#   bash scripts/tidy.sh [build dir, default build] [jobs, default nproc]
#
# The build dir must be configured and built (its generated headers are included);
# generated sources in it and the third-party sources are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
jobs=${2:-$(nproc)}

if [[ ! -f $build/compile_commands.json ]]; then
  echo "$build/compile_commands.json is missing: configure with a preset (cmake --preset normal)" >&2
  exit 1
fi

ours="^$root/(bench|core|handles|json|shell|testing|text|window|words)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The build is gcc's: clang 16 names C++23 c++2b, and libstdc++ 12 guards <expected> behind
# the C++20 concepts level, which clang 16 implements but does not advertise yet (as in the
# fuzz build).
status=0
run-clang-tidy-16 -quiet -p "$build" -j "$jobs" -header-filter "$ours" \
  -extra-arg=-std=c++2b -extra-arg=-U__cpp_concepts -extra-arg=-D__cpp_concepts=202002L "$ours" \
  >"$log" 2>&1 || status=$?
# The log names each file checked; show the findings and what clang-tidy said besides.
grep -vE '^(clang-tidy-16 |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|Suppressed [0-9]+ warnings|Use -header-filter)' \
  "$log" || true

mapfile -t findings < <(grep -oE "^$root/[^:]+:[0-9]+:[0-9]+: (warning|error): " "$log" | sort -u)
if ((status == 0 && ${#findings[@]} == 0)); then
  echo "clang-tidy: no findings"
  exit 0
fi
echo "clang-tidy: ${#findings[@]} findings to fix (clang-tidy exit status $status)" >&2
exit 1
