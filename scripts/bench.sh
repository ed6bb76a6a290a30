#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers in build/bench and
# runs the store benchmark: scripts/bench.sh [cards [folder]]
# The mail store's: scripts/bench.sh mail [items]  (iSyncWrites 0 and 1)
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
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;bench" >/dev/null
cmake --build "$dir" -j4 --target store_bench
exec "$dir/bin/store_bench" "$@"
