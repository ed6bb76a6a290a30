#!/usr/bin/env bash
# Wine prefix and server for the Windows tree.
#   wine.sh PREFIX start             create the prefix if needed, start one wineserver
#   wine.sh PREFIX stop              stop that wineserver
#   wine.sh PREFIX test EXE [XML]    run a GoogleTest executable in the prefix
#   wine.sh PREFIX run EXE [ARGS]    run a program in the prefix
#   wine.sh PREFIX init [null|x11]   create the prefix with the given graphics driver
set -u
prefix=$1; shift
cmd=$1; shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml=;winemenubuilder.exe="}
export WINEARCH=win64

if command -v wine64 >/dev/null 2>&1; then WINE=wine64
elif [ -x /usr/lib/wine/wine64 ]; then WINE=/usr/lib/wine/wine64
else WINE=wine
fi
if command -v wineserver >/dev/null 2>&1; then WINESERVER=wineserver
else WINESERVER=/usr/lib/wine/wineserver64
fi

init_prefix() {
  local driver=${1:-null}
  local mark="$prefix/.suite-driver"
  if [ -f "$mark" ] && [ "$(cat "$mark")" = "$driver" ]; then
    return 0
  fi
  mkdir -p "$prefix"
  "$WINE" wineboot -i >/dev/null 2>&1 </dev/null
  "$WINESERVER" -w
  if [ "$driver" = null ]; then
    "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
  else
    "$WINE" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 </dev/null
  fi
  "$WINESERVER" -w
  echo "$driver" >"$mark"
}

case $cmd in
  init)
    init_prefix "${1:-null}"
    ;;
  start)
    init_prefix null || exit 1
    # Persistent for the run; it ends by itself a while after the last client
    # if the cleanup step never runs.
    "$WINESERVER" -p120 </dev/null >/dev/null 2>&1
    # Wine's own services start with the first program of a session and
    # inherit its standard handles; start them here, detached from the
    # test runner's pipes.
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
    echo "wineserver running for $prefix"
    ;;
  stop)
    "$WINESERVER" -k >/dev/null 2>&1 || true
    ;;
  test)
    exe=$1; xml=${2:-}
    args=()
    if [ -n "$xml" ]; then
      mkdir -p "$(dirname "$xml")"
      args+=("--gtest_output=xml:Z:${xml//\//\\}")
    fi
    cd "$(dirname "$exe")" || exit 1
    exec "$WINE" "$exe" "${args[@]}" </dev/null
    ;;
  run)
    exe=$1; shift
    exec "$WINE" "$exe" "$@"
    ;;
  *)
    echo "wine.sh: unknown command $cmd" >&2; exit 2
    ;;
esac
