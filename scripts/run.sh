#!/usr/bin/env bash
# Builds the Windows tree and starts a program on a sample installation
# under Wine: scripts/run.sh [zcontact|zmail|zmacro|ztime|zconvert] (the
# contact program when none is named; the macro manager opens the sample
# macro). Without a display it runs under Xvfb (the first free display from
# SUITE_DISPLAY_NUMBER, default 77), in a desktop of Wine's own that draws
# the windows' title bars, and leaves a screenshot in
# build/run/screenshot-<program>.png (the time manager also
# screenshot-ztime-appointment.png, its appointment editor, and
# screenshot-ztime-daily.png, the daily view of the sample week's Monday,
# and screenshot-ztime-monthly.png, -yearly.png, -tasks.png, -free.png and
# -people.png, its monthly and yearly planner, its task list, its free-time
# view and its people view with the sample installation's users; the mail program
# screenshot-zmail-item.png and screenshot-zmail-note.png, an Inbox item and
# a new note, its first one showing the sample folder's window; the contact program screenshot-zcontact-notepad.png, its card
# with the notepad open). The converter runs in the terminal
# instead (see scripts/run-zconvert.sh) and keeps its last screen in
# build/run/zconvert-screen.txt.
# The main window's screenshot of each program is also kept, in 256 colours,
# as docs/screenshots/<program>.png (and the mail item window's as
# zmail-item.png), the pictures the README shows; scripts/run.sh all
# refreshes them all.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SUITE_BUILD_DIR:-$root/build}
jobs=${SUITE_JOBS:-$(nproc)}
program=${1:-zcontact}
if [ "$program" = all ]; then
  status=0
  # Under Xvfb each, for the screenshots.
  for p in zcontact zmail zmacro ztime; do env -u DISPLAY "$0" "$p" || status=1; done
  exit $status
fi
case $program in
  zcontact) exe=ZCONTACT.EXE; args=() ;;
  zmail) exe=ZMAIL.EXE; args=() ;;
  zmacro) exe=ZMACRO.EXE; args=(SAMPLE) ;;
  ztime) exe=ZTIME.EXE; args=() ;;
  zconvert) exe=ZCONVERT.EXE; args=() ;;
  *) echo "usage: $0 [zcontact|zmail|zmacro|ztime|zconvert|all]" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh" || { echo "setup failed"; exit 1; }

mkdir -p "$build"
cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSUITE_MODULES= \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >"$build/win.configure.log" 2>&1 \
  || { cat "$build/win.configure.log"; exit 1; }
cmake --build "$build/win" -j "$jobs" || exit 1

bin=$build/win/bin
if [ ! -f "$bin/$exe" ]; then
  echo "Built the suite into $bin, but $exe is not built, so there is nothing to start."
  exit 0
fi

run=$build/run
prefix=$build/wine-run
"$root/scripts/wine.sh" "$prefix" init x11 || { echo "could not create the Wine prefix"; exit 1; }
"$root/scripts/sample-install.sh" "$run/install" "$bin" "$prefix" || exit 1

if [ "$exe" = ZCONVERT.EXE ]; then
  exec "$root/scripts/run-zconvert.sh" "$run/install" "$bin" "$prefix" "$run"
fi

export WINEPREFIX=$prefix WINEDEBUG=-all
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  # The first display number from SUITE_DISPLAY_NUMBER (77) on that no X
  # server holds.
  n=${SUITE_DISPLAY_NUMBER:-77}
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  headless=1
else
  headless=0
fi

cd "$run/install/program" || exit 1
if [ $headless -eq 1 ]; then
  "$root/scripts/wine.sh" "$prefix" run explorer /desktop=suite,1280x900 "./$exe" "${args[@]}" &
  app=$!
  sleep 8
  # A screenshot for the README too, in 256 colours.
  keep() {
    mkdir -p "$root/docs/screenshots"
    convert "$1" -strip -colors 256 "PNG8:$root/docs/screenshots/$2.png"
  }
  shot=$run/screenshot-$program.png
  import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot" && keep "$shot" "$program"
  if [ "$exe" = ZCONTACT.EXE ] && command -v xdotool >/dev/null; then
    # Ctrl+N opens the notepad of the card's record.
    xdotool key ctrl+n && sleep 3
    shot=$run/screenshot-$program-notepad.png
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
  fi
  if [ "$exe" = ZTIME.EXE ] && command -v xdotool >/dev/null; then
    # A click on the grid gives it the focus; Insert then opens the
    # appointment editor on the shown day.
    xdotool mousemove 1190 200 click 1 sleep 1 key Insert && sleep 3
    shot=$run/screenshot-$program-appointment.png
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
    # The editor cancelled, Ctrl+D shows the daily view of today; Left
    # steps back to the Monday of the sample week.
    lefts=()
    for ((i = 1; i < $(date +%u); i++)); do lefts+=(Left); done
    xdotool key Escape sleep 1 key ctrl+d sleep 2 ${lefts[@]+key "${lefts[@]}"} && sleep 3
    shot=$run/screenshot-$program-daily.png
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
    # Then the monthly and yearly planner, the task list, the free-time and
    # the people view by their keys.
    for view in monthly:ctrl+m yearly:ctrl+y tasks:ctrl+t free:ctrl+f people:ctrl+p; do
      xdotool key Escape sleep 1 key "${view#*:}" && sleep 3
      shot=$run/screenshot-$program-${view%%:*}.png
      import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
    done
  fi
  if [ "$exe" = ZMAIL.EXE ] && command -v xdotool >/dev/null; then
    # Ctrl+Tab makes the Inbox the active window, Ctrl+R reads its current
    # item into an item window; Ctrl+N then opens a new note, typed into:
    # its text first (where the focus starts), Alt+J to the subject, and
    # Shift+Tab back from there to the To list.
    xdotool key ctrl+Tab sleep 0.5 key Home sleep 0.5 key ctrl+r && sleep 3
    shot=$run/screenshot-$program-item.png
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot" && keep "$shot" zmail-item
    xdotool key ctrl+n sleep 2 type --delay 60 "Shall we meet at noon?"
    xdotool key alt+j sleep 0.5 type --delay 60 "Lunch on Friday?"
    xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab sleep 0.5 type --delay 60 "ROBIN"
    sleep 2
    shot=$run/screenshot-$program-note.png
    import -display "$DISPLAY" -window root "$shot" && echo "screenshot: $shot"
  fi
  kill $app 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
else
  exec "$root/scripts/wine.sh" "$prefix" run "./$exe" "${args[@]}"
fi
