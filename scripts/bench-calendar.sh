#!/usr/bin/env bash
# Builds the calendar benchmark optimised and without sanitizers in
# build/bench-calendar (all modules configured, the benchmark alone built)
# and runs it: scripts/bench-calendar.sh [folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/bench-calendar"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_SANITIZE= \
      -DSUITE_MODULES= >/dev/null
cmake --build "$dir" -j4 --target calendar_bench
exec "$dir/bin/calendar_bench" "$@"
