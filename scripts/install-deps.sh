#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: packages already present are left alone, and the package
# lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config git clang-format
  # libraries
  libwebkit2gtk-4.1-dev libgtk-3-dev libsqlite3-dev libutf8proc-dev libpulse-dev libbrotli-dev nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (clang 16: its concepts support is what libstdc++'s <expected> needs)
  clang-16 libclang-rt-16-dev
  # browser tests
  chromium
  # end-to-end tests: display, window manager, audio server, desktop tools
  xvfb metacity wmctrl xdotool xclip imagemagick x11-utils pulseaudio pulseaudio-utils dbus-x11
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

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Another installer on the machine holds the package lock for a while: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" update -q
"${sudo_cmd[@]}" apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
