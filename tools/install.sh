#!/usr/bin/env bash
# Builds the optimised darvelo and installs it with its manual page under a prefix:
# tools/install.sh [prefix], /usr/local by default (bin/darvelo, share/man/man1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages
prefix=${1:-/usr/local}
cmake --preset dist -S "$top" >/dev/null
cmake --build "$top/build/dist" -j "${DARVELO_JOBS:-$(nproc)}"
cmake --install "$top/build/dist" --prefix "$prefix"
