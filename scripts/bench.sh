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
# Every tree is configured with all modules (each build takes only what
# its target needs), so that no list of modules can fall behind a target's.
configure_native() {
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= -DSUITE_MODULES= >/dev/null
}
if [ "${1:-}" = mail ]; then
  shift
  configure_native
  cmake --build "$dir" -j4 --target mail_bench
  exec "$dir/bin/mail_bench" "$@"
fi
if [ "${1:-}" = zie ]; then
  configure_native
  cmake --build "$dir" -j4 --target zie_bench
  exec "$dir/bin/zie_bench"
fi
if [ "${1:-}" = freetime ]; then
  configure_native
  cmake --build "$dir" -j4 --target freetime_bench
  exec "$dir/bin/freetime_bench"
fi
if [ "${1:-}" = clipdownload ]; then
  configure_native
  cmake --build "$dir" -j4 --target clipdownload_bench
  exec "$dir/bin/clipdownload_bench"
fi
if [ "${1:-}" = mergepurge ]; then
  configure_native
  cmake --build "$dir" -j4 --target mergepurge_bench
  exec "$dir/bin/mergepurge_bench"
fi
if [ "${1:-}" = clipupload ]; then
  configure_native
  cmake --build "$dir" -j4 --target clipupload_bench
  exec "$dir/bin/clipupload_bench"
fi
if [ "${1:-}" = convert ]; then
  shift
  configure_native
  cmake --build "$dir" -j4 --target convert_bench
  exec "$dir/bin/convert_bench" "$@"
fi
# win_bench TARGET ARGS...: builds TARGET optimised in the Windows tree
# build/bench-win and runs it under Wine there; DATA in ARGS becomes the
# tree's data folder as a Windows path.
win_bench() {
  local wdir="$root/build/bench-win" target=$1
  shift
  cmake -S "$root" -B "$wdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DSUITE_MODULES= >/dev/null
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
  win_bench planner_bench "${1:-DATA}"
  exit $?
fi
if [ "${1:-}" = freeview ]; then
  shift
  win_bench freeview_bench "${1:-DATA}"
  exit $?
fi
if ! command -v strace >/dev/null 2>&1; then
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  echo "bench: installing strace"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q strace || echo "bench: no strace, system calls not counted"
fi
configure_native
cmake --build "$dir" -j4 --target store_bench
"$dir/bin/store_bench" "$@"

cards=${1:-100000}
win_bench card_bench "$cards" DATA
