#!/usr/bin/env bash
# Builds darvelo and passes every test: the debug build with warnings as errors, then
# the AddressSanitizer and UndefinedBehaviorSanitizer build, then the fuzz targets with
# their corpora and a bounded run of DARVELO_FUZZ_SECONDS each (default 60, 0 skips
# the fuzz stage), then the Windows build under Wine. DARVELO_JOBS caps the parallel
# jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages tmux strace jq jsonschema xfs browser dask parallel package windows
jobs=${DARVELO_JOBS:-$(nproc)}
for preset in debug sanitize; do
  echo "== $preset build and tests =="
  cmake --preset "$preset" -S "$top" >/dev/null
  cmake --build "$top/build/$preset" -j "$jobs"
  ctest --test-dir "$top/build/$preset" --output-on-failure -j "$jobs"
done
fuzz_seconds=${DARVELO_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz build, corpora and ${fuzz_seconds} s per target =="
  DARVELO_JOBS=$jobs "$top/tools/fuzz.sh" "$fuzz_seconds"
fi
echo "== windows build and tests under Wine =="
DARVELO_JOBS=$jobs "$top/tools/windows.sh"
