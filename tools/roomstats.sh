#!/bin/sh
# Measures the walls between the rooms.
#   roomstats.sh BUILD_DIR     (a configured and built tree)
# 1. For each pair of rooms, how many symbols the higher room takes from the
#    lower one (strong definitions of the lower room's library that the higher
#    room's library leaves undefined).
# 2. The hand-down tables (records of routines a higher room fills for a
#    lower one), the single routine pointers a higher room sets in a lower
#    one, and the registrations (calls of a lower room's ...RoutinesSet from
#    a higher room): the routines each carries.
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
      !inside && /^extern [^;]*\(\*[A-Za-z0-9_]+\)[ ]*\(/ { match($0, /\(\*[A-Za-z0-9_]*\)/); printf "single %s %s\n", file, substr($0, RSTART + 2, RLENGTH - 3) }
    ' "$h"
  done
done > "$tmp/found"
grep -v '^single ' "$tmp/found" > "$tmp/tables" || true
# A single routine pointer counts when a room other than its own sets it.
grep '^single ' "$tmp/found" | while read -r _ file name; do
  own=${file%%/*}
  for r in $layers; do
    [ "$r" = "$own" ] && continue
    [ -d "$src/$r" ] || continue
    if grep -rqE "(^|[^A-Za-z0-9_])$name[ ]*=[^=]" --include='*.cpp' "$src/$r"; then
      echo "$file $name 1"
      break
    fi
  done
done >> "$tmp/tables"
# A registration hands down the routines among its arguments (all but the
# first, a number; nullptr hands none) when another room calls it.
for r in $layers; do
  [ -d "$src/$r" ] || continue
  grep -rnoE '[A-Za-z0-9_]+RoutinesSet\([^;]*\);' --include='*.cpp' "$src/$r" 2>/dev/null |
    grep -vE ':void [A-Za-z0-9_]+RoutinesSet' || true
done | awk -F: -v src="$src/" '
  { file = $1; sub(src, "", file); call = $0; sub(/^[^:]*:[^:]*:/, "", call)
    name = call; sub(/\(.*/, "", name)
    args = call; sub(/^[^(]*\(/, "", args); sub(/\);$/, "", args)
    k = split(args, a, ","); n = 0
    for (i = 2; i <= k; i++) { gsub(/ /, "", a[i]); if (a[i] != "nullptr") n++ }
    key = file " " name; count[key] += n }
  END { for (key in count) print key, count[key] }' > "$tmp/registrations"
# Only another room's registrations are hand-downs.
while read -r file name n; do
  decl=$(grep -rlE "[^A-Za-z0-9_]$name\(" --include='*.h' "$src"/[a-z]*/ 2>/dev/null | head -1)
  [ -n "$decl" ] || continue
  decl=${decl#$src/}
  [ "${decl%%/*}" = "${file%%/*}" ] && continue
  echo "$file $name $n"
done < "$tmp/registrations" | sort >> "$tmp/tables"
awk '{ printf "%-28s %-30s %4d\n", $1, $2, $3; t += $3; n++ } END { printf "%d tables, %d routines\n", n, t }' "$tmp/tables"
