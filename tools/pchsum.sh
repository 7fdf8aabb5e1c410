#!/bin/sh
# pchsum.sh COMPILER PCH BUILD_DIR: writes PCH.sum, a checksum of what the
# precompiled header holds (the compiler, its language, target and macro
# options, and the contents of every file it was made from) with the build
# folder's path left out. ccache hashes this sum in place of the header,
# whose bytes name the build folder, so clones share the tests' objects.
set -eu
cxx=$1 pch=$2 build=$3
tmp="$pch.sum.tmp"
info=$("$cxx" -cc1 -module-file-info "$pch")
{
  "$cxx" --version
  printf '%s\n' "$info" | sed "s|$build|@|g"
  printf '%s\n' "$info" | sed -n 's/^  Input file: \(.*\) \[System\]$/\1/p; s/^  Input file: \([^[]*\)$/\1/p' |
    while IFS= read -r f; do sha256sum < "$f"; done
} | sha256sum > "$tmp"
mv "$tmp" "$pch.sum"
