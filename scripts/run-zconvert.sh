#!/usr/bin/env bash
# Runs the converter on the sample installation under Wine (scripts/run.sh
# zconvert calls it):
#   run-zconvert.sh <install dir> <program dir> <wine prefix> <run dir>
#
# Writes old sample databases with MKOLDDB.EXE into <install>/old once:
# SALES, and SECRET with the owner name (password) "Secret". Then runs
# ZCONVERT.EXE from the installation's program folder: in this terminal
# when there is one, for you to drive; else in a tmux session of its own
# that it drives itself, converting both databases as one batch into
# shared/DATA (SECRET with its password). Either way the last screen, the
# one the converter showed when it last waited for input, is kept as text
# in <run>/zconvert-screen.txt (every screen of the run's log in
# <run>/zconvert-screens.txt).
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 <install dir> <program dir> <wine prefix> <run dir>" >&2
  exit 2
fi
install=$(cd "$1" && pwd)
bin=$2
prefix=$(cd "$3" && pwd)
run=$(cd "$4" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
wine_sh=$root/scripts/wine.sh
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

old=$install/old
mkdir -p "$old"
for db in "SALES sample" "SECRET owner"; do
  set -- $db
  if [ ! -f "$old/${1}A.DAT" ]; then
    "$wine_sh" "$prefix" run "$bin/MKOLDDB.EXE" "$2" "$(winpath "$old/$1")" </dev/null \
      || { echo "run-zconvert: $1 was not written" >&2; exit 1; }
  fi
done

screens=$run/zconvert-screens.txt
last=$run/zconvert-screen.txt
rm -f "$screens" "$last"
log=$(winpath "$screens")
cd "$install/program" || exit 1
data=$install/shared/DATA
before=$(ls "$data"/*.CVN 2>/dev/null | wc -l)

if [ -t 0 ] && [ -t 1 ]; then
  echo "The converter's path field takes +..\\old (Ctrl+Y empties it first); Quit or Esc ends it."
  sleep 2
  ZCONVERT_SCREENS=$log "$wine_sh" "$prefix" run ./ZCONVERT.EXE
  status=$?
else
  tm="tmux -L zconvert-run-$$"
  done_mark=$run/zconvert-exit
  rm -f "$done_mark"
  $tm new-session -d -s convert -x 80 -y 25 \
    "ZCONVERT_SCREENS='$log' '$wine_sh' '$prefix' run ./ZCONVERT.EXE; echo \$? >'$done_mark'" \
    || { echo "run-zconvert: tmux did not start" >&2; exit 1; }
  pane() { $tm capture-pane -p -t convert 2>/dev/null; }
  # Waits until the screen shows a text (at most 60 seconds).
  wait_for() {
    local i
    for i in $(seq 600); do
      pane | grep -q -- "$1" && return 0
      sleep 0.1
    done
    echo "run-zconvert: the converter never showed \"$1\"" >&2
    return 1
  }
  keys() { $tm send-keys -t convert "$@"; sleep 0.5; }
  wait_for "Continue" && keys Enter \
    && wait_for "DATABASE SELECTION" && keys C-y && keys -l '+..\old' && keys Enter \
    && wait_for "SECRET" && keys Tab && keys Enter && keys Down && keys Enter \
    && wait_for "PASSWORD FOR" && keys -l Secret && keys Enter \
    && keys s
  # The batch is done when both databases lie in DATA and the dialog is back;
  # the boxes that say what became of each database are answered on the way
  # (the first of them kept in <run>/zconvert-report.txt).
  rm -f "$run/zconvert-report.txt"
  for i in $(seq 600); do
    if pane | grep -q -e "converted to" -e "not converted" -e "cancelled after"; then
      [ -f "$run/zconvert-report.txt" ] || pane >"$run/zconvert-report.txt"
      keys Enter
      continue
    fi
    now=$(ls "$data"/*.CVN 2>/dev/null | wc -l)
    if [ "$now" -ge $((before + 2)) ] && pane | grep -q "DATABASE SELECTION" && ! pane | grep -q "Converting:"; then
      break
    fi
    sleep 0.1
  done
  keys Escape
  for i in $(seq 300); do [ -f "$done_mark" ] && break; sleep 0.1; done
  status=$(cat "$done_mark" 2>/dev/null || echo 1)
  $tm kill-server 2>/dev/null
fi

# The screen of the log's "last" entry.
if [ -f "$screens" ]; then
  awk '/^=== last$/ { keep = 1; getline; next } /^--- attributes$/ { if (keep) exit } keep' "$screens" >"$last"
fi
if [ -s "$last" ]; then
  cat "$last"
  echo "last screen: $last"
fi
now=$(ls "$data"/*.CVN 2>/dev/null | wc -l)
echo "converted databases in $data: $((now - before)) this run ($(cd "$data" && ls *.CVN 2>/dev/null | tr '\n' ' '))"
exit "$status"
