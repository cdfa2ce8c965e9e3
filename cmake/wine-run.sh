#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in the
# private prefix PREFIX, quietly, and exits with the program's status. The first
# caller makes the prefix; callers that start meanwhile wait for it. The prefix's
# server is kept for 30 s after its last program ends: starting it anew for every
# test costs seconds.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $prefix/.pell-ready ]]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/.pell-ready ]]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
    touch "$prefix/.pell-ready"
  fi
  exec 9>&-
fi
wineserver --persistent=30
exec wine "$@"
