#!/usr/bin/env bash
# Wine prefixes and servers for the Windows tree.
#   wine.sh PREFIX start             create the prefix if needed (the template
#                                    of the test slots) and clear old slots
#   wine.sh PREFIX stop              stop the wineservers of the slots
#   wine.sh PREFIX test EXE [XML]    run a GoogleTest executable in a slot
#   wine.sh PREFIX slot EXE [ARGS]   run a program in a slot, from the current folder
#   wine.sh PREFIX run EXE [ARGS]    run a program in the prefix
#   wine.sh PREFIX init [null|x11]   create the prefix with the given graphics driver
#
# Tests run side by side, each in a slot of its own: a prefix beside the
# template (PREFIX-slots/N), with its own wineserver and so its own desktop,
# window messages, DDE and clipboard. A test takes the first slot that no
# other test holds (flock on PREFIX-slots/N.lock) for as long as it runs, so
# there are as many slots as tests run at once. A slot is made from the
# template on first use: its binaries hard links to the template's (Wine
# never writes them in place), the rest copies; wineboot runs once, for the
# template.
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
slots=$prefix-slots

# Wine's own fonts (Marlett for the caption buttons and the frame controls,
# MS Sans Serif, Tahoma and the rest) into the prefix's Fonts folder, where
# Windows keeps them. Wine looks for them in its data folder too, but
# Debian's Wine names that folder by a path with ".." in it
# (/usr/lib/wine/../../share/wine), which it does not open as a Windows
# path: without them here every face falls back to one font, and the
# caption buttons show the letters "0 1 r". Arial, Times New Roman and
# Courier New, which Wine lacks, are the Liberation fonts of the same
# metrics (Courier New would be a proportional font else).
fonts_version=1
install_fonts() {
  local dir fonts=$prefix/drive_c/windows/Fonts f mark=$prefix/.suite-fonts
  [ "$(cat "$mark" 2>/dev/null)" = $fonts_version ] && return 0
  for dir in /usr/share/wine/fonts /usr/local/share/wine/fonts /opt/wine-stable/share/wine/fonts ""; do
    [ -f "$dir/marlett.ttf" ] && break
  done
  if [ -z "$dir" ]; then
    echo "wine.sh: Wine's fonts (marlett.ttf) not found; install fonts-wine" >&2
    return 1
  fi
  mkdir -p "$fonts"
  for f in "$dir"/*; do
    [ -e "$fonts/${f##*/}" ] || ln -sf "$f" "$fonts/${f##*/}"
  done
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' pair
  for pair in "Arial=Liberation Sans" "Times New Roman=Liberation Serif" "Courier New=Liberation Mono"; do
    "$WINE" reg add "$key" /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null 2>&1 </dev/null || return 1
  done
  "$WINESERVER" -w
  echo $fonts_version >"$mark"
}

init_prefix() {
  local driver=${1:-null}
  local mark="$prefix/.suite-driver"
  if [ -f "$mark" ] && [ "$(cat "$mark")" = "$driver" ]; then
    install_fonts
    return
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
  install_fonts || return 1
  echo "$driver" >"$mark"
}

# Stops the wineserver of every slot (and the programs in it).
stop_slots() {
  local s
  for s in "$slots"/[0-9]*; do
    [ -d "$s" ] && WINEPREFIX=$s "$WINESERVER" -k >/dev/null 2>&1
  done
  return 0
}

# True when a process other than the server and Wine's own services runs in
# the prefix $1; names them.
left_behind() {
  local env pid name found=1
  for env in $(env -u WINEPREFIX grep -lzx "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${env#/proc/}; pid=${pid%/environ}
    name=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || continue
    case ${name%% *} in
      ''|*wineserver*|*'\services.exe'|*'\winedevice.exe'|*'\plugplay.exe'|*'\svchost.exe'|*'\rpcss.exe'|*'\explorer.exe') ;;
      *) echo "wine.sh: left behind: $name"; found=0 ;;
    esac
  done
  return $found
}

# Makes slot $1 from the template, unless it is there.
make_slot() {
  local slot=$1 tmp=$1.new f
  [ -f "$slot/.suite-driver" ] && return 0
  rm -rf "$tmp" "$slot"
  cp -a --link "$prefix" "$tmp" || return 1
  # Files Wine may rewrite in place (registry, ini files, the marks) are
  # copies of their own.
  while IFS= read -r -d '' f; do
    cp -p --remove-destination "$prefix/${f#"$tmp"/}" "$f" || return 1
  done < <(find "$tmp" -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|tlb\|nls\|ds\|com\|tsp\|msstyles\)' -print0)
  mv "$tmp" "$slot"
}

case $cmd in
  init)
    init_prefix "${1:-null}"
    ;;
  start)
    init_prefix null || exit 1
    stop_slots
    rm -rf "$slots"
    mkdir -p "$slots"
    echo "test prefix $prefix ready"
    ;;
  stop)
    stop_slots
    ;;
  test|slot)
    exe=$1; shift
    [ -f "$prefix/.suite-driver" ] || { echo "wine.sh: no test prefix $prefix (run its start first)" >&2; exit 1; }
    mkdir -p "$slots"
    # The first free slot; its lock is held on descriptor 9 until this
    # script ends. Nothing started from here keeps the descriptor.
    n=0
    while :; do
      exec 9>"$slots/$n.lock"
      flock -n 9 && break
      exec 9>&-
      n=$((n + 1))
    done
    slot=$slots/$n
    make_slot "$slot" 9>&- || { echo "wine.sh: cannot make the test slot $slot" >&2; exit 1; }
    export WINEPREFIX=$slot
    # The slot's server stays for the next test (and ends by itself a while
    # after the last one); it is running already when this answers 2. Wine's
    # own services start with the first program of a session and inherit its
    # standard handles: start them here, detached from the test runner's
    # pipes.
    "$WINESERVER" -p120 </dev/null >/dev/null 2>&1 9>&-
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    args=()
    if [ "$cmd" = slot ]; then
      args=("$@")
    else
      xml=${1:-}
      if [ -n "$xml" ]; then
        mkdir -p "$(dirname "$xml")"
        args+=("--gtest_output=xml:Z:${xml//\//\\}")
      fi
      cd "$(dirname "$exe")" || exit 1
    fi
    # The output goes through a file: a program the test started and left
    # behind would hold the test runner's pipe, which then waits for it.
    out=$slot.out
    "$WINE" "$exe" "${args[@]}" </dev/null >"$out" 2>&1 9>&-
    rc=$?
    cat "$out"
    # Such a program ends with the slot's server (which the next test
    # starts again), so that it meets no other test.
    if left_behind "$slot"; then
      "$WINESERVER" -k >/dev/null 2>&1
      "$WINESERVER" -w >/dev/null 2>&1
    fi
    exit $rc
    ;;
  run)
    exe=$1; shift
    exec "$WINE" "$exe" "$@"
    ;;
  *)
    echo "wine.sh: unknown command $cmd" >&2; exit 2
    ;;
esac
