#!/bin/sh
# A stand-in for the game runtime and the run script: records start number, working folder, arguments and
# environment in FAKE_GAME_RECORD.<n>, writes a line to each output stream, then exits with the n-th status of
# FAKE_GAME_EXITS (0 when the list is shorter).
count=$(( $(cat "$FAKE_GAME_RECORD.count" 2>/dev/null || echo 0) + 1 ))
echo "$count" > "$FAKE_GAME_RECORD.count"
{ echo "cwd=$(pwd)"; for arg in "$@"; do echo "arg=$arg"; done; env; } > "$FAKE_GAME_RECORD.$count"
echo "run $count"
echo "run $count error" >&2
status=0
index=0
for next in $FAKE_GAME_EXITS; do
  index=$((index + 1))
  [ "$index" -eq "$count" ] && status=$next
done
exit "$status"
