#!/bin/sh
# A stand-in for orvane-disc-import driven by the test's environment.
#   --check <disc>: prints FAKE_CHECK_OUTPUT (printf %b) when set, else "installed 1" when <disc>/imported exists.
#   <image> <disc>: records its arguments in FAKE_IMPORT_ARGS, then plays the chunks of the file FAKE_IMPORT_CHUNKS,
#   one per line, pausing between them: "@mark" creates <disc>/imported, "@kill" ends itself with the terminate
#   signal, "@hang" waits to be stopped, "@stoppable" reports the file STOPPABLE and waits to be stopped as the
#   real importer does (on the terminate signal it creates <disc>.cleaned, prints a result line and exits), "2>text" writes text to standard
#   error, anything else goes to standard output through printf %b (so "\n" ends a line and a chunk without it
#   leaves the line open).
if [ "$1" = "--check" ]; then
  if [ -n "${FAKE_CHECK_OUTPUT+set}" ]; then printf '%b' "$FAKE_CHECK_OUTPUT"
  elif [ -e "$2/imported" ]; then echo "installed 1"
  else echo "installed 0"
  fi
  exit 0
fi
[ -n "$FAKE_IMPORT_ARGS" ] && printf '%s\n' "$@" > "$FAKE_IMPORT_ARGS"
while IFS= read -r chunk; do
  case "$chunk" in
    @mark) mkdir -p "$2" && touch "$2/imported" ;;
    @kill) kill -TERM $$ ;;
    @hang) exec sleep 30 ;;
    @stoppable)
      trap 'mkdir -p "$(dirname "$2")" && touch "$2.cleaned"; echo "result 7 The import was stopped."; exit 1' TERM
      echo "progress 2 4 STOPPABLE"
      while :; do sleep 0.05; done ;;
    2\>*) printf '%b' "${chunk#2>}" >&2 ;;
    *) printf '%b' "$chunk" ;;
  esac
  sleep 0.05
done < "$FAKE_IMPORT_CHUNKS"
exit 0
