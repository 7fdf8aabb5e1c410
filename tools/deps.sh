#!/usr/bin/env bash
# Installs whatever the build needs and is missing (Debian). Nothing runs
# when everything is there.
set -euo pipefail
need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in "$@"; do have_pkg "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${need[*]}"
# apt and dpkg write a line per package and step: kept out of the log
# unless the install fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
    -o Dpkg::Use-Pty=0 --no-install-recommends "${need[@]}"; } > "$log" 2>&1; then
  cat "$log"
  echo "deps.sh: installing failed" >&2
  exit 1
fi
