#!/bin/sh
# Measures the walls between the rooms.
#   roomstats.sh BUILD_DIR     (a configured and built tree)
# 1. For each pair of rooms, how many symbols the higher room takes from the
#    lower one (strong definitions of the lower room's library that the higher
#    room's library leaves undefined).
# 2. The routines a higher room hands down to a lower one: the hand-down
#    tables (records of routines it fills), the single routine pointers it
#    sets, and the routines it hands a lower room's setter.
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
# Function pointer types by name (a member or a parameter of such a type is a
# routine too).
{
  grep -rhoE 'typedef [^;]*\(\*[A-Za-z0-9_]+\)' --include='*.h' "$src"/[a-z]*/ 2>/dev/null |
    sed -E 's/.*\(\*([A-Za-z0-9_]+)\)$/\1/'
  grep -rhoE '^using [A-Za-z0-9_]+ = [^;]*\(\*\)' --include='*.h' "$src"/[a-z]*/ 2>/dev/null | awk '{print $2}'
} | sort -u | tr '\n' ' ' > "$tmp/fntypes"
fntypes=$(cat "$tmp/fntypes")
# Rooms above a room, by the order of $layers.
above() { echo "$layers" | tr ' ' '\n' | awk -v r="$1" 'seen { print } $0 == r { seen = 1 }'; }
# 1. Tables: records of routines; each routine member counts, a member of a
#    routine type once per name it declares.
# 2. Single routine pointers with a room's prefix (a variable, a record
#    member or the reference to one): listed here, counted below when a higher
#    room sets one.
for r in $layers; do
  [ "$r" = platform ] && continue
  for h in $(find "$src/$r" -name '*.h' | sort); do
    awk -v file="${h#$src/}" -v fntypes="$fntypes" '
      BEGIN { k = split(fntypes, f, " "); for (i = 1; i <= k; i++) fn[f[i]] = 1 }
      { sub(/[ ]*\/\/.*/, "") }
      /^struct [A-Za-z0-9_]*(Calls|Hooks|Pumps|Resets|ViewSource) \{/ { name = $2; n = 0; inside = 1; next }
      inside && /^\};/ { printf "%s %s %d\n", file, name, n; inside = 0; next }
      inside && /\(\*[A-Za-z0-9_]+\)[ ]*\(/ { n++; next }
      inside && ($1 in fn || ($1 == "const" && $2 in fn)) && /;/ { n += gsub(/,/, ",") + 1; next }
      inside || /typedef|^using / { next }
      /^[ ]*[A-Za-z_][^(;]*\(\*&?[ ]*[a-z]+_[A-Za-z0-9_]+\)[ ]*\([^;]*\)[ ]*(=[^;]*)?;/ {
        match($0, /\(\*&?[ ]*[a-z]+_[A-Za-z0-9_]+\)/); s = substr($0, RSTART + 2, RLENGTH - 3); sub(/^&[ ]*/, "", s)
        printf "single %s %s\n", file, s }
    ' "$h"
  done
done > "$tmp/found"
grep -v '^single ' "$tmp/found" > "$tmp/tables" || true
# A single routine pointer counts when a higher room sets it (by its name or
# as its record's member).
grep '^single ' "$tmp/found" | sort -u -k3,3 | while read -r _ file name; do
  for r in $(above "${file%%/*}"); do
    [ -d "$src/$r" ] || continue
    if grep -rqE "(^|[^A-Za-z0-9_])$name[ ]*=[^=]" --include='*.cpp' "$src/$r"; then
      echo "$file $name 1"
      break
    fi
  done
done >> "$tmp/tables"
# 3. Setters: a routine a lower room keeps (a routine parameter of its
#    ...Set, ...Add, ...Install or ...Register) that a higher room hands it,
#    one per call and routine argument (nullptr hands none). The span
#    registry's resets (life_Register, LIFE_RESET) are each room's own clears,
#    not routines handed down.
for r in $layers; do
  [ "$r" = platform ] && continue
  find "$src/$r" -name '*.h' | sort | xargs cat | awk -v room="$r" -v fntypes="$fntypes" '
    BEGIN { k = split(fntypes, f, " "); for (i = 1; i <= k; i++) fn[f[i]] = 1 }
    /^[A-Za-z_][^;(]*[ *&][a-z]+_[A-Za-z0-9_]*(Set|Add|Install|Register)[A-Za-z0-9_]*\([^;]*\);/ {
      line = $0; sub(/\).*/, ")", line)
      name = line; sub(/\(.*/, "", name); sub(/.*[ *&]/, "", name)
      params = $0; sub(/^[^(]*\(/, "", params); sub(/\);.*$/, "", params)
      gsub(/\(\*[A-Za-z0-9_]*\)[ ]*\([^)]*\)/, " ROUTINE ", params)
      k = split(params, p, ","); pos = ""
      for (i = 1; i <= k; i++) {
        m = split(p[i], w, /[^A-Za-z0-9_]+/); is = 0
        for (j = 1; j <= m; j++) if (w[j] == "ROUTINE" || w[j] in fn) is = 1
        if (is) pos = pos (pos == "" ? "" : ",") i
      }
      if (pos != "" && name !~ /^life_(Record)?Register$/) print room, name, pos
    }'
done | sort -u > "$tmp/setters"
while read -r room name pos; do
  for r in $(above "$room"); do
    [ -d "$src/$r" ] || continue
    grep -rnoE "(^|[^A-Za-z0-9_])$name\([^;{]*\)[;,)]" --include='*.cpp' "$src/$r" 2>/dev/null || true
  done | awk -F: -v src="$src/" -v name="$name" -v pos="$pos" '
    { file = $1; sub(src, "", file); call = $0; sub(/^[^:]*:[^:]*:/, "", call)
      args = call; sub("^.*" name "\\(", "", args); sub(/\)[;,)]$/, "", args)
      k = split(args, a, ","); m = split(pos, q, ","); n = 0
      for (i = 1; i <= m; i++) { v = a[q[i]]; gsub(/ /, "", v); if (v != "" && v != "nullptr" && v != "0" && v != "NULL") n++ }
      count[file " " name] += n }
    END { for (key in count) if (count[key]) print key, count[key] }'
done < "$tmp/setters" | sort >> "$tmp/tables"
awk '{ printf "%-28s %-30s %4d\n", $1, $2, $3; t += $3; n++ } END { printf "%d tables, %d routines\n", n, t }' "$tmp/tables"
