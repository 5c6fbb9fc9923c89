#!/usr/bin/env bash
# Builds the Debian package build/dist/darvelo_<version>_<architecture>.deb from the
# optimised build and checks it: control fields, contents, the unpacked program end to
# end, the manual page, and an install and purge by dpkg in a scratch root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages package
build="$top/build/dist"
cmake --preset dist -S "$top" >/dev/null
cmake --build "$build" -j "${DARVELO_JOBS:-$(nproc)}"
cpack -G DEB -B "$build" --config "$build/CPackConfig.cmake"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
DARVELO_BINARY="$build/darvelo" DARVELO_BUILD_DIR="$build" DARVELO_PACKAGE_FOLDER="$build" DARVELO_VERSION="$version" \
  python3 "$top/tests/e2e/test_package.py"
