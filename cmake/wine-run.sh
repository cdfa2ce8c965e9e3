#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]: runs a Windows program of a build tree under Wine,
# quietly, in the tree's own prefix (wine-prefix beside its CMakeCache.txt), and
# exits with the program's status. The first caller makes the prefix; callers that
# start meanwhile wait for it. The prefix's server is kept for 30 s after its last
# program ends: starting it anew for every test costs seconds.
set -euo pipefail
build=$(cd "$(dirname "$1")" && pwd)
while [[ ! -f $build/CMakeCache.txt ]]; do
  [[ $build != / ]] || {
    echo "wine-run.sh: $1 is in no build tree" >&2
    exit 2
  }
  build=$(dirname "$build")
done
prefix=$build/wine-prefix
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $prefix/.pell-ready ]]; then
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/.pell-ready ]]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
    touch "$prefix/.pell-ready"
  fi
  exec 9>&-
fi
wineserver --persistent=30 2>/dev/null || true  # fails when the server runs already
exec wine "$@"
