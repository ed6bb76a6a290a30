#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers in build/bench and
# runs the database engine's against SQLite:
#   scripts/bench.sh [cards [cards with flushes [cards counted]]]
# (it counts system calls under strace, installed here when missing).
# The mail store's: scripts/bench.sh mail [items] [--fast]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/bench"
"$root/scripts/setup.sh"
if [ "${1:-}" = mail ]; then
  shift
  cmake -S "$root" -B "$dir/mail" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;store;platform/cvnmail;bench" >/dev/null
  cmake --build "$dir/mail" -j4 --target mail_bench
  exec "$dir/mail/bin/mail_bench" "$@"
fi
if ! command -v strace >/dev/null 2>&1; then
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  echo "bench: installing strace"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q strace || echo "bench: no strace, system calls not counted"
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;platform/cvndb;bench" >/dev/null
cmake --build "$dir" -j6 --target store_bench
exec "$dir/bin/store_bench" "$@"
