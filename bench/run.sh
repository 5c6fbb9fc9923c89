#!/usr/bin/env bash
# Builds the optimised darvelo and measures it on generated tables against the
# machine's scanning limits and the tools a user would pick instead; prints one table
# of figures and goal ratios. Options: see bench/run.py --help; --smoke is a quick
# run at a small size that checks the whole chain works; --clone adds the staging on a
# loop-mounted XFS image (as root). DARVELO_JOBS caps the build jobs (default: every
# processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/needs.sh"
case " $* " in
  *" --smoke "*) needs_packages benchmark time jq ;;
  *) needs_packages benchmark time jq peers ;;
esac
case " $* " in *" --clone "*) needs_packages xfs ;; esac
mkdir -p "$top/build"
log="$top/build/bench-build.log"
{ cmake --preset release -S "$top" -DDARVELO_BENCHMARKS=ON &&
  cmake --build "$top/build/release" -j "${DARVELO_JOBS:-$(nproc)}" --target darvelo darvelo_micro_benchmarks; } > "$log" 2>&1 ||
  { cat "$log"; exit 1; }
exec python3 "$top/bench/run.py" --top "$top" "$@"
