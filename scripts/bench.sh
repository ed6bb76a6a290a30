#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers in build/bench and
# runs the store benchmark: scripts/bench.sh [cards [folder]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/bench"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES="common;store;bench" >/dev/null
cmake --build "$dir" -j4 --target store_bench
exec "$dir/bin/store_bench" "$@"
