#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and
# fetches the sources of the libraries the Windows build compiles itself (from
# Debian source packages, through a deb-src entry added for the configured suites).
# Safe to run again: packages and sources already present are left alone, and the
# package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config git clang-format
  # libraries
  libwebkit2gtk-4.1-dev libgtk-3-dev libsqlite3-dev libutf8proc-dev libpulse-dev libbrotli-dev nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (clang 16: its concepts support is what libstdc++'s <expected> needs)
  clang-16 libclang-rt-16-dev
  # static analysis (clang-tidy 16, for the same reason; scripts/tidy.sh)
  clang-tidy-16
  # browser tests
  chromium
  # end-to-end tests: display, window manager, audio server, desktop tools
  xvfb metacity wmctrl xdotool xclip imagemagick x11-utils pulseaudio pulseaudio-utils dbus-x11
  # the silent clipboard manager of the clipboard tests; the first-frame tests' watch on what a
  # window shows (XDamage)
  libx11-dev libxdamage-dev
  # the Wayland session test: a headless compositor
  weston
  # the Windows build: cross compiler, Wine, GoogleTest's sources, and what unpacks
  # the Debian sources and generates SQLite's amalgamation
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev tcl
)

# Node.js and npm may come from outside Debian (as on the build machines); only
# a machine without them gets Debian's.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# Another installer on the machine holds the package lock for a while: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
if ((${#missing[@]} > 0)); then
  "${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" update -q
  "${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# A deb-src twin of each Debian entry, for the same mirrors and suites.
add_deb_src() {
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*)
  if grep -qsE '^(Types:.*deb-src|deb-src )' "${lists[@]}"; then
    return 0
  fi
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/pell-deb-src.sources >/dev/null
  else
    grep -hE '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/pell-deb-src.list >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" update -q
}

cd "$(dirname "$0")/.."
if ! bash scripts/fetch-windows-sources.sh --up-to-date; then
  add_deb_src
  bash scripts/fetch-windows-sources.sh
fi
