#!/usr/bin/env bash
# Builds both trees and runs every test: the native tree (window-free logic
# with AddressSanitizer and UndefinedBehaviorSanitizer) and the Windows tree
# under Wine with its null graphics driver. The last line counts the test
# cases of both.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SUITE_BUILD_DIR:-$root/build}
jobs=${SUITE_JOBS:-$(nproc)}

"$root/scripts/setup.sh" || { echo "setup failed"; exit 1; }

status=0
configure_and_build() {
  local tree=$1; shift
  cmake -S "$root" -B "$build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_MODULES= "$@" >"$build/$tree.configure.log" 2>&1 \
    || { cat "$build/$tree.configure.log"; echo "configure of the $tree tree failed"; return 1; }
  cmake --build "$build/$tree" -j "$jobs" || { echo "build of the $tree tree failed"; return 1; }
}

mkdir -p "$build"
rm -rf "$build/native/test-results" "$build/win/test-results"

native_ok=1; win_ok=1
configure_and_build native || { status=1; native_ok=0; }
configure_and_build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" || { status=1; win_ok=0; }

# Each tree that built runs its tests, whatever the other one did.
if [ $native_ok -eq 1 ]; then
  (cd "$build/native" && ctest --output-on-failure -j "$jobs") || status=1
fi
if [ $win_ok -eq 1 ]; then
  (cd "$build/win" && ctest --output-on-failure -j "$jobs") || status=1
fi

# Count the cases from the GoogleTest reports of both trees.
passed=0; failed=0; skipped=0
for xml in "$build"/native/test-results/*.xml "$build"/win/test-results/*.xml; do
  [ -f "$xml" ] || continue
  line=$(grep -m1 '<testsuites ' "$xml" | tr -d '\r')
  t=$(sed -n 's/.* tests="\([0-9]*\)".*/\1/p' <<<"$line")
  f=$(sed -n 's/.* failures="\([0-9]*\)".*/\1/p' <<<"$line")
  d=$(sed -n 's/.* disabled="\([0-9]*\)".*/\1/p' <<<"$line")
  s=$(grep -c '<skipped' "$xml" || true)
  passed=$((passed + ${t:-0} - ${f:-0} - ${d:-0} - ${s:-0}))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${d:-0} + ${s:-0}))
done
if [ $status -ne 0 ] && [ $failed -eq 0 ]; then failed=1; fi
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $status
