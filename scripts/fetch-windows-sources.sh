#!/usr/bin/env bash
# Fetches the sources of the libraries the Windows build compiles itself, because
# Debian packages no mingw builds of them: SQLite (with FTS5) and utf8proc.
# Each comes from its Debian source package at a pinned version;
# its tarballs are checked against pinned SHA-256 sums before they are unpacked
# (with Debian's patches) into third-party/src/<name>. Safe to run again: a source
# already unpacked at its pinned version is left alone; with --up-to-date it only
# tells (by its status) whether every source is.
#
# Needs a deb-src entry (scripts/install-deps.sh adds one), dpkg-dev and, for the
# SQLite amalgamation, tclsh and a host C compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

dest=third-party/src

# name|Debian source package/suite|version|"file sha256" of every tarball. The suite
# is named because apt-get source may pick another suite's files for "package=version".
sources=(
  "sqlite3|sqlite3/bookworm|3.40.1-2+deb12u2|sqlite3_3.40.1.orig.tar.xz aaa776260ab4dc976db34aa7891819484c8676b5b2783123ebc6301e2ca5d655|sqlite3_3.40.1-2+deb12u2.debian.tar.xz 0843bc12e4364076477935ce313a6d0796fd899a989ff18ebb6545540e10e4ca"
  "utf8proc|utf8proc/bookworm|2.8.0-1|utf8proc_2.8.0.orig.tar.gz a0a60a79fe6f6d54e7d411facbfcc867a6e198608f2cd992490e46f04b1bcecc|utf8proc_2.8.0-1.debian.tar.xz eae4af835e46ccd258d3eebb501b3610330a434ec6194a0d11c0569fe4c8480b"
)

fail() {
  echo "fetch-windows-sources: $*" >&2
  exit 1
}

# fetch NAME PACKAGE/SUITE VERSION "FILE SHA256"...: downloads, checks and unpacks one package.
fetch() {
  local name=$1 request=$2 version=$3
  local package=${request%/*}
  shift 3
  local target=$dest/$name
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  (cd "$work" && apt-get source --download-only -q "$request" >/dev/null 2>&1) ||
    fail "apt-get source $request failed (is a deb-src entry configured? run scripts/install-deps.sh)"
  local dsc=$work/${package}_${version#*:}.dsc
  [[ -f $dsc ]] || fail "$request is not at the pinned version $version"
  local pair file sum
  for pair in "$@"; do
    file=${pair% *}
    sum=${pair#* }
    [[ -f $work/$file ]] || fail "$package $version brought no $file"
    echo "$sum  $work/$file" | sha256sum --check --quiet - || fail "$file does not match its pinned checksum"
  done
  dpkg-source --no-check -x "$dsc" "$work/tree" >/dev/null || fail "unpacking $dsc failed"
  rm -rf "$target"
  mkdir -p "$dest"
  mv "$work/tree" "$target"
  echo "$version" >"$target/.pell-version"
}

# The build compiles SQLite's single-file amalgamation; the Debian source has the
# source tree it is generated from.
make_sqlite_amalgamation() {
  local tree=$dest/sqlite3
  [[ -f $tree/sqlite3.c ]] && return 0
  command -v tclsh >/dev/null || fail "tclsh is needed to generate sqlite3.c"
  (cd "$tree" && ./configure --quiet >/dev/null && make -s sqlite3.c >/dev/null) ||
    fail "generating sqlite3.c failed"
}

# up_to_date NAME PACKAGE/SUITE VERSION ...: whether NAME is unpacked at VERSION.
up_to_date() {
  [[ -f $dest/$1/.pell-version && $(<"$dest/$1/.pell-version") == "$3" ]]
}

for entry in "${sources[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  if [[ ${1:-} == --up-to-date ]]; then
    up_to_date "${fields[@]}" || exit 1
  elif ! up_to_date "${fields[@]}"; then
    fetch "${fields[@]}"
  fi
done
[[ ${1:-} == --up-to-date ]] && exec test -f "$dest/sqlite3/sqlite3.c"
make_sqlite_amalgamation
