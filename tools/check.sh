#!/usr/bin/env bash
# Builds darvelo and passes every test: the debug build with warnings as errors, then
# the AddressSanitizer and UndefinedBehaviorSanitizer build. DARVELO_JOBS caps the
# parallel jobs (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages tmux
jobs=${DARVELO_JOBS:-$(nproc)}
for preset in debug sanitize; do
  echo "== $preset build and tests =="
  cmake --preset "$preset" -S "$top" >/dev/null
  cmake --build "$top/build/$preset" -j "$jobs"
  ctest --test-dir "$top/build/$preset" --output-on-failure -j "$jobs"
done
