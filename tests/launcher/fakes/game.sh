#!/bin/sh
# A stand-in for the game runtime and the run script: records start number, working folder, arguments and
# environment in FAKE_GAME_RECORD.<n> and its process id in FAKE_GAME_RECORD.pid, writes a line to each output
# stream, then ends as the n-th entry of FAKE_GAME_EXITS says: an exit status, "kill" (ends itself with the kill
# signal) or "linger" (writes a line every tenth of a second until stopped); status 0 when the list is shorter.
count=$(( $(cat "$FAKE_GAME_RECORD.count" 2>/dev/null || echo 0) + 1 ))
echo "$count" > "$FAKE_GAME_RECORD.count"
echo $$ > "$FAKE_GAME_RECORD.pid"
{ echo "cwd=$(pwd)"; for arg in "$@"; do echo "arg=$arg"; done; env; } > "$FAKE_GAME_RECORD.$count"
echo "run $count"
echo "run $count error" >&2
ending=0
index=0
for next in $FAKE_GAME_EXITS; do
  index=$((index + 1))
  [ "$index" -eq "$count" ] && ending=$next
done
case "$ending" in
  kill) kill -KILL $$ ;;
  linger) while :; do echo "tick"; sleep 0.1; done ;;
esac
exit "$ending"
