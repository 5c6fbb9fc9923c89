#!/usr/bin/env bash
# Builds the fuzz targets (clang 16 with AddressSanitizer and UndefinedBehaviorSanitizer),
# replays their checked-in corpora, then runs every target for SECONDS (default 60), all
# at once, and prints how many inputs each tried, and how many a second. New inputs go to
# build/fuzz/corpus/<target>, findings to build/fuzz/findings/; the run fails when a
# target finds anything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
source "$top/tools/needs.sh"
needs_packages clang-16
build="$top/build/fuzz"
cmake --preset fuzz -S "$top" >/dev/null
cmake --build "$build" -j "${DARVELO_JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure
mkdir -p "$build/findings"
names=()
pids=()
for source in "$top"/fuzz/fuzz_*.cc; do
  name=$(basename "$source" .cc)
  mkdir -p "$build/corpus/$name"
  # The first folder takes the new inputs; the checked-in corpus is only read. Inputs
  # stay within 4 KiB (the targets grow the few that must be long), and a slow input is
  # mutated less often than a fast one.
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=4096 -entropic_scale_per_exec_time=1 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    "$build/corpus/$name" "$top/fuzz/corpus/$name" >"$build/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done
status=0
for k in "${!pids[@]}"; do
  if wait "${pids[$k]}"; then
    log="$build/${names[$k]}.log"
    inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "${names[$k]}: ${inputs:-?} inputs, ${rate:-?} a second"
  else
    status=1
    echo "== ${names[$k]} found something (log: $build/${names[$k]}.log) =="
    tail -n 40 "$build/${names[$k]}.log"
  fi
done
exit "$status"
