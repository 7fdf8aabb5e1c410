#!/bin/sh
# Measures the walls between the rooms.
#   roomstats.sh BUILD_DIR     (a configured and built tree)
# 1. For each pair of rooms, how many symbols the higher room takes from the
#    lower one (strong definitions of the lower room's library that the higher
#    room's library leaves undefined).
# 2. The hand-down tables (records of routines a higher room fills for a
#    lower one, and single hook pointers): the routines each carries.
set -eu
build=${1:-build-test}
src=$(cd "$(dirname "$0")/.." && pwd)
nm=${NM:-nm}
layers="platform base display input sound world render sim net cockpit debug menu shell"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for r in $layers; do
  lib="$build/libkrx_$r.a"
  [ -f "$lib" ] || { echo "roomstats: $lib not built" >&2; exit 1; }
  "$nm" -g -P --defined-only "$lib" 2>/dev/null | awk 'NF >= 2 && $2 ~ /^[TDBRGSC]$/ {print $1}' | sort -u > "$tmp/def.$r"
  "$nm" -g -P -u "$lib" 2>/dev/null | awk 'NF >= 2 && $2 == "U" {print $1}' | sort -u > "$tmp/use.$r"
done
echo "== Symbols a room takes from a lower room (user <- lower: count)"
for a in $layers; do
  for b in $layers; do
    [ "$a" = "$b" ] && continue
    n=$(comm -12 "$tmp/use.$a" "$tmp/def.$b" | wc -l)
    [ "$n" -gt 0 ] && printf '%-8s <- %-8s %4d\n' "$a" "$b" "$n"
  done
done
if [ -n "${ROOMSTATS_LIST:-}" ]; then
  echo "== $ROOMSTATS_LIST"
  a=${ROOMSTATS_LIST%%:*} b=${ROOMSTATS_LIST#*:}
  comm -12 "$tmp/use.$a" "$tmp/def.$b" | c++filt | sed 's/^/    /'
fi
echo "== Hand-down tables (routines)"
# Function pointer types by name (a member of such a type is a routine too).
grep -rhoE 'typedef [^;]*\(\*[A-Za-z0-9_]+\)' --include='*.h' "$src"/[a-z]*/ 2>/dev/null |
  sed -E 's/.*\(\*([A-Za-z0-9_]+)\)$/\1/' | sort -u | tr '\n' ' ' > "$tmp/fntypes"
for r in $layers; do
  [ "$r" = platform ] && continue
  for h in $(find "$src/$r" -name '*.h' | sort); do
    awk -v file="${h#$src/}" -v fntypes="$(cat "$tmp/fntypes")" '
      BEGIN { k = split(fntypes, f, " "); for (i = 1; i <= k; i++) fn[f[i]] = 1 }
      /^struct [A-Za-z0-9_]*(Calls|Hooks|Pumps|Resets|ViewSource) \{/ { name = $2; n = 0; inside = 1; next }
      inside && /^\};/ { printf "%s %s %d\n", file, name, n; inside = 0; next }
      inside && /\(\*[A-Za-z0-9_]+\)[ ]*\(/ { n++; next }
      inside && ($1 in fn) && /;/ { n += gsub(/,/, ",") + 1 }
      !inside && /^extern .*\(\*[A-Za-z0-9_]*Hook\)[ ]*\(/ { match($0, /\(\*[A-Za-z0-9_]*\)/); printf "%s %s 1\n", file, substr($0, RSTART + 2, RLENGTH - 3) }
    ' "$h"
  done
done > "$tmp/tables"
awk '{ printf "%-28s %-26s %4d\n", $1, $2, $3; t += $3; n++ } END { printf "%d tables, %d routines\n", n, t }' "$tmp/tables"
