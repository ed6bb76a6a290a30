#!/usr/bin/env bash
# Makes the sample installation that scripts/run.sh starts the programs on:
#   sample-install.sh <install dir> <program dir>
#
#   <install>/program   copies of the built programs and libraries, and the
#                       profile file CORVANE.INI
#   <install>/shared    shared data: databases (DATA), post office (POSTOFF),
#                       group mail (GROUP), users (USERS.DAT, made by the
#                       first start: the desktop's user with every right)
#   <install>/local     this workstation's data
# Running it again only refreshes changed programs and keeps the profile,
# the users and the data.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <install dir> <program dir>" >&2
  exit 2
fi
install=$1
bin=$2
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

# Sample database: a step that copies a sample contact database into
# $shared/DATA (and names it in the profile) belongs here, once there is one.

echo "sample installation: $install"
