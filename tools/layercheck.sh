#!/bin/sh
# Checks the rooms' libraries against their order: no room may need a symbol
# that only a room above it defines.
#   layercheck.sh NM LAYERS LIB...
# LAYERS: the rooms from the bottom, comma-separated; LIB...: each room's
# library, in the order of LAYERS. Prints each call up the order and fails
# when there is one.
set -eu
nm=$1 layers=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
n=0
for lib in "$@"; do
  n=$((n + 1))
  # Strong definitions only: an inline or template routine is defined weak
  # in every room that uses it.
  "$nm" -g -P --defined-only "$lib" 2>/dev/null | awk 'NF >= 2 && $2 ~ /^[TDBRGSC]$/ {print $1}' | sort -u > "$tmp/def.$n"
  "$nm" -g -P -u "$lib" 2>/dev/null | awk 'NF >= 2 && $2 == "U" {print $1}' | sort -u > "$tmp/use.$n"
done
name() { echo "$layers" | cut -d, -f"$1"; }
bad=0
i=1
while [ "$i" -le "$n" ]; do
  room=$(name "$i")
  # What the room needs and neither it nor a room below defines.
  cat "$tmp/def.$i" > "$tmp/below"
  j=1
  while [ "$j" -lt "$i" ]; do cat "$tmp/def.$j" >> "$tmp/below"; j=$((j + 1)); done
  sort -u -o "$tmp/below" "$tmp/below"
  comm -23 "$tmp/use.$i" "$tmp/below" > "$tmp/need"
  j=$((i + 1))
  while [ "$j" -le "$n" ]; do
    comm -12 "$tmp/need" "$tmp/def.$j" > "$tmp/up"
    if [ -s "$tmp/up" ]; then
      bad=1
      echo "layer check: $room calls $(name "$j"), a room above it:" >&2
      if command -v c++filt >/dev/null 2>&1; then c++filt < "$tmp/up"; else cat "$tmp/up"; fi | sed 's/^/    /' >&2
    fi
    j=$((j + 1))
  done
  i=$((i + 1))
done
[ "$bad" = 0 ] || { echo "layer check: a room calls a room above it (see docs/architecture.md, Layers)" >&2; exit 1; }
