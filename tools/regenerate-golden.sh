#!/usr/bin/env bash
# Rewrites the golden files of the real tables (tests/golden/) from the debug build,
# after a deliberate change of behaviour; review the diff before committing it.
# DARVELO_SHARED names the shared folder (default: the folder beside the checkout).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages
cmake --preset debug -S "$top" >/dev/null
cmake --build "$top/build/debug" -j "${DARVELO_JOBS:-$(nproc)}" --target darvelo >/dev/null
DARVELO_BINARY="$top/build/debug/darvelo" DARVELO_SHARED="${DARVELO_SHARED:-$top/../shared}" \
  python3 "$top/tests/e2e/test_real_tables.py" --regenerate
git -C "$top" status --short -- tests/golden
