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
wineserver --persistent=30 </dev/null >/dev/null 2>&1 || true  # fails when the server runs already
# Wine hands the program's standard streams to its server, and the services it
# starts keep them for as long as the server lives: a pipe given to the program
# (CTest's, when it lists a program's tests) would never reach its end. The
# program writes to files instead, copied out once it has ended.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" </dev/null >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
