#!/usr/bin/env bash
# Makes the sample installation that scripts/run.sh starts the programs on:
#   sample-install.sh <install dir> <program dir> [<wine prefix>]
#
#   <install>/program   copies of the built programs and libraries, and the
#                       profile file CORVANE.INI
#   <install>/shared    shared data: databases (DATA), post office (POSTOFF),
#                       group mail (GROUP), users (USERS.DAT, made by the
#                       first start: the desktop's user with every right)
#   <install>/local     this workstation's data
# With a Wine prefix it writes the sample contact database
# shared/DATA/SAMPLE.CVN with MKSAMPLE.EXE and names it in the profile as
# the contact program's default database, and with MKMAIL.EXE a few notes
# between the desktop's user and a second user, ROBIN.
# Running it again only refreshes changed programs and keeps the profile,
# the users and the data.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <install dir> <program dir> [<wine prefix>]" >&2
  exit 2
fi
install=$1
bin=$2
prefix=${3:-}
if [ -n "$prefix" ]; then
  [ -d "$prefix" ] || { echo "sample-install: no Wine prefix $prefix" >&2; exit 1; }
  prefix=$(cd "$prefix" && pwd)
fi
[ -d "$bin" ] || { echo "sample-install: no program directory $bin" >&2; exit 1; }

program=$install/program
shared=$install/shared
local_=$install/local
mkdir -p "$program" "$shared/DATA" "$shared/POSTOFF" "$shared/GROUP" "$local_/GROUP"

# The suite's programs and libraries; tests and test helpers stay behind.
shopt -s nullglob nocaseglob
for f in "$bin"/*.dll "$bin"/Z*.exe; do
  cp -u -p "$f" "$program/"
done
shopt -u nullglob nocaseglob

# The profile file names the folders relative to itself, so the
# installation can move as a whole.
ini=$program/CORVANE.INI
if [ ! -f "$ini" ]; then
  printf '[Installation]\r\nSharedData=..\\shared\r\nLocalData=..\\local\r\n' >"$ini"
fi

# Sample database, written once; the profile names it as the default.
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }
sample=$shared/DATA/SAMPLE
step=
if [ ! -f "$sample.CVN" ]; then
  step=--default
elif ! grep -q '^sDefaultDatabase=' "$ini"; then
  step=--name-default
fi
if [ -n "$step" ]; then
  if [ -z "$prefix" ]; then
    echo "sample-install: no Wine prefix given, so no sample database" >&2
  elif [ ! -f "$bin/MKSAMPLE.EXE" ]; then
    echo "sample-install: $bin/MKSAMPLE.EXE is not built, so no sample database" >&2
  else
    root=$(cd "$(dirname "$0")/.." && pwd)
    CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKSAMPLE.EXE" \
      $step "$(winpath "$sample")" </dev/null \
      || { echo "sample-install: the sample database was not written" >&2; exit 1; }
  fi
fi

# The mail program's frame, with its Inbox above its Outbox.
if ! grep -q '^\[Mail Manager\]' "$ini"; then
  printf '[Mail Manager]\r\niMailXpos=20\r\niMailYpos=20\r\niMailWidth=1000\r\niMailHeight=720\r\n' >>"$ini"
  printf 'iInboxXpos=0\r\niInboxYpos=0\r\niInboxWidth=990\r\niInboxHeight=310\r\n' >>"$ini"
  printf 'iOutboxXpos=0\r\niOutboxYpos=315\r\niOutboxWidth=990\r\niOutboxHeight=310\r\n' >>"$ini"
fi

# Sample mail, written once.
mark=$shared/POSTOFF/SAMPLE.MRK
if [ ! -f "$mark" ] && [ -n "$prefix" ] && [ -f "$bin/MKMAIL.EXE" ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKMAIL.EXE" </dev/null \
    && touch "$mark" || echo "sample-install: the sample mail was not written" >&2
fi

echo "sample installation: $install"
