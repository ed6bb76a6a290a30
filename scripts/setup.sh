#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, and only
# what is missing. Uses sudo when not run as root.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

have_cmd cmake || need+=(cmake)
have_cmd ninja || need+=(ninja-build)
have_cmd g++ || need+=(g++)
have_cmd x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
have_cmd x86_64-w64-mingw32-gcc-posix || need+=(gcc-mingw-w64-x86-64-posix)
have_cmd x86_64-w64-mingw32-windres || need+=(binutils-mingw-w64-x86-64)
{ have_cmd wine64 || [ -x /usr/lib/wine/wine64 ]; } || need+=(wine64)
have_cmd wine || need+=(wine)
[ -f /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
[ -f /usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf ] || need+=(fonts-liberation)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
have_cmd Xvfb || need+=(xvfb)
have_cmd import || need+=(imagemagick)
have_cmd xdotool || need+=(xdotool)
have_cmd tmux || need+=(tmux)
have_pkg libsqlite3-dev || need+=(libsqlite3-dev)
have_pkg libical-dev || need+=(libical-dev)
have_pkg libcsv-dev || need+=(libcsv-dev)
[ -f /usr/share/dict/american-english ] || need+=(wamerican)

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
echo "setup: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${need[@]}"
