#!/usr/bin/env bash
# Makes the sample installation that scripts/run.sh starts the programs on:
#   sample-install.sh <install dir> <program dir> [<wine prefix>]
#
#   <install>/program   copies of the built programs and libraries, the
#                       profile file CORVANE.INI and the converter's
#                       CORVANE.SET and CORVANE.CLR
#   <install>/shared    shared data: databases (DATA), post office (POSTOFF),
#                       group mail (GROUP), users (USERS.DAT, made by the
#                       first start: the desktop's user with every right)
#   <install>/local     this workstation's data
# With a Wine prefix it writes the sample contact database
# shared/DATA/SAMPLE.CVN with MKSAMPLE.EXE and names it in the profile as
# the contact program's default database and, as a returning user's
# workspace would, as its first card at the first record, the sample
# calendar shared/DATA/CORVANE (MKSAMPLE.EXE --calendar), named as the time
# manager's default diary, the sample macro shared/MACROS/SAMPLE.MAC
# (MKSAMPLE.EXE --macro), whose folder the profile names as the macro
# manager's folder of macro files, and a few notes between the desktop's
# user and a second user, ROBIN (MKMAIL.EXE).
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
root=$(cd "$(dirname "$0")/.." && pwd)

program=$install/program
shared=$install/shared
local_=$install/local
mkdir -p "$program" "$shared/DATA" "$shared/POSTOFF" "$shared/GROUP" "$local_/GROUP"

# The suite's programs and libraries; tests and test helpers stay behind.
shopt -s nullglob nocaseglob
for f in "$bin"/*.dll "$bin"/Z*.exe "$bin"/../drivers/zie_*.dll; do
  cp -u -p "$f" "$program/"
done
shopt -u nullglob nocaseglob

# What the converter reads of the installation: the settings file
# CORVANE.SET (1,452 bytes; its database directory at offset 14 is the
# shared DATA folder, named from the program folder with "+"; the 24-hour
# clock at 984, "/" and ":" at 986 and 987) and the colour file.
set_file=$program/CORVANE.SET
if [ ! -f "$set_file" ]; then
  head -c 1452 /dev/zero >"$set_file"
  printf '%s' '+..\shared\DATA\' | dd of="$set_file" bs=1 seek=14 conv=notrunc status=none
  printf '\001\000/:' | dd of="$set_file" bs=1 seek=984 conv=notrunc status=none
fi
if [ -f "$bin/CORVANE.CLR" ]; then cp -u -p "$bin/CORVANE.CLR" "$program/"; fi
if [ -f "$bin/CVNSPELL.DIC" ]; then cp -u -p "$bin/CVNSPELL.DIC" "$program/"; fi

# The profile file names the folders relative to itself, so the
# installation can move as a whole.
ini=$program/CORVANE.INI
# The contact program's frame starts at the screen's top-left corner, 1280
# by 900 (Wine draws a maximised frame at its first size when no window
# manager runs, as under Xvfb).
if [ ! -f "$ini" ]; then
  printf '[Installation]\r\nSharedData=..\\shared\r\nLocalData=..\\local\r\n' >"$ini"
  printf '[Contact Manager]\r\niIsZoomed=0\r\niXpos=0\r\niYpos=0\r\niWidth=1280\r\niHeight=900\r\n' >>"$ini"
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
workspace=
if ! grep -q '^sCard1=' "$ini"; then
  workspace=--workspace
  [ -n "$step" ] || step=--name-default
fi
if [ -n "$step" ]; then
  if [ -z "$prefix" ]; then
    echo "sample-install: no Wine prefix given, so no sample database" >&2
  elif [ ! -f "$bin/MKSAMPLE.EXE" ]; then
    echo "sample-install: $bin/MKSAMPLE.EXE is not built, so no sample database" >&2
  else
    CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKSAMPLE.EXE" \
      $step $workspace "$(winpath "$sample")" </dev/null \
      || { echo "sample-install: the sample database was not written" >&2; exit 1; }
  fi
fi

# Sample calendar, written once; the profile names it as the default diary.
calendar=$shared/DATA/CORVANE
if [ ! -f "$calendar.APP" ] && [ -n "$prefix" ] && [ -f "$bin/MKSAMPLE.EXE" ]; then
  CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKSAMPLE.EXE" \
    --calendar "$(winpath "$calendar")" </dev/null \
    || { echo "sample-install: the sample calendar was not written" >&2; exit 1; }
fi

# Sample macro, written once.
macro=$shared/MACROS/SAMPLE.MAC
if [ ! -f "$macro" ] && [ -n "$prefix" ] && [ -f "$bin/MKSAMPLE.EXE" ]; then
  mkdir -p "$shared/MACROS"
  CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKSAMPLE.EXE" \
    --macro "$(winpath "$macro")" </dev/null \
    || { echo "sample-install: the sample macro was not written" >&2; exit 1; }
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
  mkdir -p "$shared/MAIL"
  CVNWORLD_PROFILE=$(winpath "$ini") "$root/scripts/wine.sh" "$prefix" run "$bin/MKMAIL.EXE" \
    --folder "$(winpath "$shared/MAIL/PROJECTS")" </dev/null \
    && touch "$mark" || echo "sample-install: the sample mail was not written" >&2
fi

echo "sample installation: $install"
