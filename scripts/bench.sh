#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers and runs them:
#   scripts/bench.sh [cards [cards with flushes [cards counted]]]
# the database engine against SQLite natively (build/bench; it counts system
# calls under strace, installed here when missing), then the contact
# program's cards under Wine (build/bench-win; its database stays there).
# The mail store's: scripts/bench.sh mail [items]  (iSyncWrites 0 and 1)
# The converter's: scripts/bench.sh convert [prospects [folder]]
# The planner views', under Wine: scripts/bench.sh planner [folder]
# The time manager's free-time search: scripts/bench.sh freetime
# The import drivers' CSV and vCard readers and writers: scripts/bench.sh zie
# The contact program's purge of 10,000 records: scripts/bench.sh mergepurge
# The contact program's clip download of 10,000 records: scripts/bench.sh clipdownload
# The contact program's clip upload of 10,000 records: scripts/bench.sh clipupload
# The free-time and people views' grids, under Wine: scripts/bench.sh freeview [folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/bench"
"$root/scripts/setup.sh"
if [ "${1:-}" = mail ]; then
  shift
  cmake -S "$root" -B "$dir/mail" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;store;platform/cvnmail" >/dev/null
  cmake --build "$dir/mail" -j4 --target mail_bench
  exec "$dir/mail/bin/mail_bench" "$@"
fi
if [ "${1:-}" = zie ]; then
  cmake -S "$root" -B "$dir/zie" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/zie" >/dev/null
  cmake --build "$dir/zie" -j4 --target zie_bench
  exec "$dir/zie/bin/zie_bench"
fi
if [ "${1:-}" = freetime ]; then
  cmake -S "$root" -B "$dir/freetime" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;platform/cvnappdb;platform/ztfilter;store;timemgr;bench" >/dev/null
  cmake --build "$dir/freetime" -j4 --target freetime_bench
  exec "$dir/freetime/bin/freetime_bench"
fi
if [ "${1:-}" = clipdownload ]; then
  cmake -S "$root" -B "$dir/clipdownload" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;platform/cvnfile;store;platform/cvndb;contact" >/dev/null
  cmake --build "$dir/clipdownload" -j4 --target clipdownload_bench
  exec "$dir/clipdownload/bin/clipdownload_bench"
fi
if [ "${1:-}" = mergepurge ]; then
  cmake -S "$root" -B "$dir/mergepurge" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;platform/cvnfile;store;platform/cvndb;contact;bench" >/dev/null
  cmake --build "$dir/mergepurge" -j4 --target mergepurge_bench
  exec "$dir/mergepurge/bin/mergepurge_bench"
fi
if [ "${1:-}" = clipupload ]; then
  cmake -S "$root" -B "$dir/clipupload" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;platform/cvnfile;store;platform/cvndb;contact" >/dev/null
  cmake --build "$dir/clipupload" -j4 --target clipupload_bench
  exec "$dir/clipupload/bin/clipupload_bench"
fi
if [ "${1:-}" = convert ]; then
  shift
  cmake -S "$root" -B "$dir/convert" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;store;dbconvert;tools" >/dev/null
  cmake --build "$dir/convert" -j4 --target convert_bench
  exec "$dir/convert/bin/convert_bench" "$@"
fi
win_modules="common;platform/cvntools;platform/cvnworld;platform/cvnmsg;platform/cvnfile;platform/cvndlg;platform/ctl3d;platform/cvndde;platform/cvnmacro;platform/cvndock;platform/cvnlink;store;platform/cvndb"
# win_bench DIR MODULES TARGET ARGS...: builds TARGET optimised in the
# Windows tree DIR and runs it under Wine there; DATA in ARGS becomes the
# tree's data folder as a Windows path.
win_bench() {
  local wdir=$1 modules=$2 target=$3
  shift 3
  cmake -S "$root" -B "$wdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DSUITE_MODULES="$modules" >/dev/null
  cmake --build "$wdir" -j4 --target "$target" CVNCTL
  local prefix="$wdir/wine-bench" data="Z:${wdir//\//\\}\\data" status=0 args=()
  mkdir -p "$wdir/data"
  for a in "$@"; do [ "$a" = DATA ] && args+=("$data") || args+=("$a"); done
  "$root/scripts/wine.sh" "$prefix" start >/dev/null
  (cd "$wdir/bin" && "$root/scripts/wine.sh" "$prefix" run "./$target.EXE" "${args[@]}") || status=$?
  "$root/scripts/wine.sh" "$prefix" stop
  return $status
}
if [ "${1:-}" = planner ]; then
  shift
  win_bench "$root/build/bench-planner" "$win_modules;platform/cvnappdb;platform/ztfilter;controls;timemgr;bench" planner_bench "${1:-DATA}"
  exit $?
fi
if [ "${1:-}" = freeview ]; then
  shift
  win_bench "$root/build/bench-planner" "$win_modules;platform/cvnappdb;platform/ztfilter;controls;timemgr;bench" freeview_bench "${1:-DATA}"
  exit $?
fi
if ! command -v strace >/dev/null 2>&1; then
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  echo "bench: installing strace"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q strace || echo "bench: no strace, system calls not counted"
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;platform/cvndb;bench" >/dev/null
cmake --build "$dir" -j4 --target store_bench
"$dir/bin/store_bench" "$@"

cards=${1:-100000}
win_bench "$root/build/bench-win" "$win_modules;controls;contact;bench" card_bench "$cards" DATA
