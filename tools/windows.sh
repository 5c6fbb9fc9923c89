#!/usr/bin/env bash
# Cross-builds the Windows console program build/windows/darvelo.exe (mingw-w64,
# statically linked), then runs the end-to-end tests on it under Wine; where Wine
# cannot start at all they are skipped with one line. DARVELO_JOBS caps the jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages windows
jobs=${DARVELO_JOBS:-$(nproc)}
build="$top/build/windows"
cmake --preset windows -S "$top" >/dev/null
cmake --build "$build" -j "$jobs"
wine=$(sed -n 's/^DARVELO_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
if ! WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    timeout 300 "$wine" wineboot --init >/dev/null 2>&1; then
  echo "Wine cannot start here: the end-to-end tests of darvelo.exe are skipped"
  exit 0
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs"
