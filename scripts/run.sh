#!/usr/bin/env bash
# Sets up what is missing, builds orvane-disc-import and imports a disc image into the development disc folder
# ($ORVANE_HOME/disc, else ~/orvane/disc), showing the import as a progress bar with the current file.
# Usage: scripts/run.sh [IMAGE]   (default: the generated sample disc)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Resolve the image before leaving the caller's folder.
image=${1:+$(realpath -m -- "$1")}
disc_folder=${ORVANE_HOME:-$HOME/orvane}/disc

"$root/scripts/setup.sh"
cd "$root"
cmake --preset dev >/dev/null
cmake --build --preset dev --target orvane-disc-import sample_disc
image=${image:-$root/build/dev/sample/duskvane-sample.iso}

echo "Importing $image into $disc_folder"

# Draws each "progress" line as a bar, prints the "result" line's message, passes anything else through.
show_progress() {
  local line kind done_bytes total name percent filled bar end_of_update clear_rest code message
  # On a terminal the bar is redrawn in place; in a log every update gets its own line.
  if [ -t 1 ]; then end_of_update=$'\r' clear_rest=$'\033[K'; else end_of_update=$'\n' clear_rest=''; fi
  while IFS= read -r line; do
    case $line in
      "progress "*)
        read -r kind done_bytes total name <<<"$line"
        percent=100
        if ((total > 0)); then percent=$((done_bytes * 100 / total)); fi
        filled=$((percent * 30 / 100))
        printf -v bar '%*s' "$filled" ''
        printf '[%-30s] %3d%%  %s%s%s' "${bar// /#}" "$percent" "$name" "$clear_rest" "$end_of_update"
        ;;
      "result "*)
        read -r kind code message <<<"$line"
        [ "$end_of_update" = $'\r' ] && printf '\n'
        if [ "$code" = 0 ]; then echo "$message"; else echo "Import failed (code $code): $message"; fi
        ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
}

"$root/build/dev/importer/orvane-disc-import" "$image" "$disc_folder" 2>&1 | show_progress
