#!/usr/bin/env bash
# Builds darvelo and runs it on examples/kunden.csv in a scratch folder, then shows
# the console output and the three files it wrote.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
needs_packages
cmake --preset release -S "$top" >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" --target darvelo >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$top/examples/kunden.csv" "$scratch/"
cd "$scratch"
echo "== console (darvelo kunden.csv) =="
status=0
"$top/build/release/darvelo" kunden.csv || status=$?
for file in DARVELO.OUT DARVELO.STA darvelo.lis; do
  echo "== $file =="
  cat "$file"
done
echo "== exit status: $status =="
