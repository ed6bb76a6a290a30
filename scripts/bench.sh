#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers and runs them:
#   scripts/bench.sh [cards [folder]]
# the store benchmark natively (build/bench), then the contact program's
# cards under Wine (build/bench-win; its database stays there between runs).
# The mail store's: scripts/bench.sh mail [items]  (iSyncWrites 0 and 1)
# The converter's: scripts/bench.sh convert [prospects [folder]]
# The daily and weekly planner's, under Wine: scripts/bench.sh planner [folder]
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
if [ "${1:-}" = convert ]; then
  shift
  cmake -S "$root" -B "$dir/convert" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;store;dbconvert;tools" >/dev/null
  cmake --build "$dir/convert" -j4 --target convert_bench
  exec "$dir/convert/bin/convert_bench" "$@"
fi
if [ "${1:-}" = planner ]; then
  shift
  pdir="$root/build/bench-planner"
  cmake -S "$root" -B "$pdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DSUITE_MODULES="common;platform/cvntools;platform/cvnworld;platform/cvnmsg;platform/cvnfile;platform/cvndlg;platform/ctl3d;platform/cvndde;platform/cvnmacro;platform/cvndock;platform/cvnlink;store;platform/cvndb;platform/cvnappdb;controls;timemgr;bench" \
        >/dev/null
  cmake --build "$pdir" -j4 --target planner_bench CVNCTL
  prefix="$pdir/wine-bench"
  mkdir -p "$pdir/data"
  "$root/scripts/wine.sh" "$prefix" start >/dev/null
  status=0
  (cd "$pdir/bin" && "$root/scripts/wine.sh" "$prefix" run ./planner_bench.EXE "${1:-Z:${pdir//\//\\}\\data}") || status=$?
  "$root/scripts/wine.sh" "$prefix" stop
  exit $status
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;bench" >/dev/null
cmake --build "$dir" -j4 --target store_bench
"$dir/bin/store_bench" "$@"

cards=${1:-100000}
wdir="$root/build/bench-win"
cmake -S "$root" -B "$wdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DSUITE_MODULES="common;platform/cvntools;platform/cvnworld;platform/cvnmsg;platform/cvnfile;platform/cvndlg;platform/ctl3d;platform/cvndde;platform/cvnmacro;platform/cvndock;platform/cvnlink;store;platform/cvndb;controls;contact;bench" \
      >/dev/null
cmake --build "$wdir" -j4 --target card_bench CVNCTL
prefix="$wdir/wine-bench"
mkdir -p "$wdir/data"
"$root/scripts/wine.sh" "$prefix" start >/dev/null
status=0
(cd "$wdir/bin" && "$root/scripts/wine.sh" "$prefix" run ./card_bench.EXE "$cards" "Z:${wdir//\//\\}\\data") || status=$?
"$root/scripts/wine.sh" "$prefix" stop
exit $status
