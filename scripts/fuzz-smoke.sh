#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a short time, two at a time: a quick check that each one
# still starts, reads its seeds and finds nothing in its first executions. Usage: scripts/fuzz-smoke.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build build/fuzz

runs=build/fuzz/smoke
rm -rf "$runs"
targets=()
for program in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$program")
  targets+=("${name%_fuzz}")
done

failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    scripts/fuzz.sh "$target" "$seconds" "$runs/$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
done
if ((failed)); then
  echo "fuzz smoke: a target failed; its log and crash input are in $runs" >&2
fi
exit "$failed"
