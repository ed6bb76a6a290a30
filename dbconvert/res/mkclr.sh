#!/usr/bin/env bash
# Writes the colour file from its readable description:
#   mkclr.sh colours.txt CORVANE.CLR
# Layout (little-endian): an 18-byte header ("Z6CLR Vers 1.0", 0x1A, NUL
# padding, version word 0x0100), then per scheme 216 bytes: 90 role words,
# then dialog sets 1 to 3 of six words each.
set -euo pipefail
in=$1
out=$2

declare -A role=([titleLine]=0 [statusLine]=1 [thirdLine]=2 [shadow]=12)
schemes=0
words=()
emit() { # the escapes of one 16-bit word
  printf '\\x%02x\\x%02x' $(( $1 & 0xFF )) $(( ($1 >> 8) & 0xFF ))
}
flush() {
  [ ${#words[@]} -eq 0 ] && return
  for w in "${words[@]}"; do body+=$(emit "$w"); done
  words=()
}

body=''
while read -r key rest; do
  case $key in
    ''|'#'*) continue ;;
    scheme)
      flush
      schemes=$((schemes + 1))
      for ((i = 0; i < 108; i++)); do words[i]=0; done
      ;;
    other)
      for ((i = 0; i < 90; i++)); do words[i]=$((16#$rest)); done
      ;;
    dialog1|dialog2|dialog3)
      read -r -a set <<<"$rest"
      [ ${#set[@]} -eq 6 ] || { echo "mkclr: $key needs six attributes" >&2; exit 1; }
      base=$(( 90 + (${key#dialog} - 1) * 6 ))
      for ((i = 0; i < 6; i++)); do words[base + i]=$((16#${set[i]})); done
      ;;
    *)
      [ -n "${role[$key]+set}" ] || { echo "mkclr: unknown role $key" >&2; exit 1; }
      words[${role[$key]}]=$((16#$rest))
      ;;
  esac
done <"$in"
flush
[ "$schemes" -eq 3 ] || { echo "mkclr: $in holds $schemes schemes, not 3" >&2; exit 1; }

header=$(printf '%s' 'Z6CLR Vers 1.0' | od -An -tx1 | tr -s ' \n' ' ')
head=''
for b in $header; do head+="\\x$b"; done
head+='\x1a\x00'
head+=$(emit 0x0100)
printf "$head$body" >"$out.tmp"
mv "$out.tmp" "$out"
