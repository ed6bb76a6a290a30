#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers in build/bench and
# runs the store benchmark: scripts/bench.sh [cards [folder]]
# The mail store's: scripts/bench.sh mail [items] [--fast]
# The converter's: scripts/bench.sh convert [prospects [folder]]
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
if [ "${1:-}" = convert ]; then
  shift
  cmake -S "$root" -B "$dir/convert" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
        -DSUITE_MODULES="common;platform/cvntools;store;dbconvert;tools" >/dev/null
  cmake --build "$dir/convert" -j4 --target convert_bench
  exec "$dir/convert/bin/convert_bench" "$@"
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;bench" >/dev/null
cmake --build "$dir" -j4 --target store_bench
exec "$dir/bin/store_bench" "$@"
