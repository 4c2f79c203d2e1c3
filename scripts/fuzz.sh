#!/bin/sh
# Runs one libFuzzer target of the fuzz preset for a number of seconds and prints its figures.
#   scripts/fuzz.sh TARGET SECONDS [WORK]
# TARGET is a name such as iso9660 or chd (the program is build/fuzz/fuzz/TARGET_fuzz). The growing corpus, crash
# files and the log are kept in WORK (default build/fuzz/runs/TARGET); the generated seeds are only read.
# A slow input is a finding like a crash: one that runs longer than FUZZ_TIMEOUT seconds (default 10) or makes the
# process grow past FUZZ_RSS_MB megabytes (default 2048) stops the run and is kept in WORK/artifacts.
set -eu

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [WORK]" >&2
  exit 2
fi
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
work=${3:-$build/runs/$target}
program=$build/fuzz/${target}_fuzz

if [ ! -x "$program" ]; then
  echo "fuzz.sh: $program is missing; build it with: cmake --preset fuzz && cmake --build build/fuzz" >&2
  exit 1
fi
seeds=$build/fuzz-seeds/$target
[ -d "$seeds" ] || seeds=$build/fuzz/${target}_seeds
mkdir -p "$work/corpus" "$work/artifacts"

set -- -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}" \
  -malloc_limit_mb="${FUZZ_RSS_MB:-2048}" -print_final_stats=1 -artifact_prefix="$work/artifacts/"
[ -f "$root/fuzz/$target.dict" ] && set -- "$@" -dict="$root/fuzz/$target.dict"

log=$work/fuzz.log
status=0
# Inputs that once failed seed the run too (the CHD part targets have no other seeds).
regressions=$root/fuzz/regressions/$target
[ -d "$seeds" ] || seeds=
[ -d "$regressions" ] || regressions=
"$program" "$@" "$work/corpus" $seeds $regressions >"$log" 2>&1 || status=$?

# The last status line carries the edge coverage; the final statistics carry the executions.
coverage=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "$target: ${seconds} s, ${runs:-?} executions, coverage ${coverage:-?} edges, status $status (log $log)"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
fi
exit "$status"
