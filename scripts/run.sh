#!/usr/bin/env bash
# Builds the game from a disc image without a window, as the installer does: sets up what is missing, builds the
# installer's kit, runs its build script on the image, draws each build step as a progress bar with its name, then
# prints where the game is and the command that starts it.
#
# Usage: scripts/run.sh [IMAGE]                 build the game (default image: the generated sample disc)
#        scripts/run.sh --import-only [IMAGE]   only import IMAGE into the disc folder
# With ORVANE_KIT set to an assembled kit folder (the build script beside it), nothing is set up or built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage="usage: scripts/run.sh [--import-only] [IMAGE]"
case ${1:-} in -h|--help) echo "$usage"; exit 0 ;; esac
mode=build
if [ "${1:-}" = --import-only ]; then mode=import; shift; fi
if [ $# -gt 1 ] || [[ ${1:-} == -* ]]; then
  echo "$usage" >&2
  exit 2
fi
# Resolve the image before leaving the caller's folder.
image=${1:+$(realpath -m -- "$1")}

# The development layout's data folder, as the launcher and the build script choose it.
data_folder() {
  if [ -n "${ORVANE_HOME:-}" ]; then echo "$ORVANE_HOME"
  elif [ "$(uname)" = Darwin ]; then echo "$HOME/orvane"
  elif [[ ${XDG_DATA_HOME:-} == /* ]]; then echo "$XDG_DATA_HOME/orvane"
  else echo "$HOME/.local/share/orvane"
  fi
}

# On a terminal each bar is redrawn in place; in a log every update gets its own line.
if [ -t 1 ]; then end_of_update=$'\r' clear_rest=$'\033[K'; else end_of_update=$'\n' clear_rest=''; fi
bar_open=''

# Draws "LABEL [######      ]  42%  DETAIL" for DONE of TOTAL.
draw_bar() {
  local label=$1 done_amount=$2 total=$3 detail=$4 percent=0 filled bar
  if awk -v d="$done_amount" -v t="$total" 'BEGIN { exit !(t > 0) }'; then
    percent=$(awk -v d="$done_amount" -v t="$total" 'BEGIN { p = int(d * 100 / t); print (p > 100 ? 100 : p) }')
  fi
  filled=$((percent * 30 / 100))
  printf -v bar '%*s' "$filled" ''
  printf '%-24s [%-30s] %3d%%  %s%s%s' "$label" "${bar// /#}" "$percent" "$detail" "$clear_rest" "$end_of_update"
  bar_open=yes
}

# Ends a bar that is being redrawn in place, so the next text starts on a line of its own.
close_bar() {
  if [ -n "$bar_open" ] && [ "$end_of_update" = $'\r' ]; then printf '\n'; fi
  bar_open=''
}

# The importer's protocol: "progress DONE TOTAL [FILE]" lines as one bar, the "result" line's message at the end.
show_import() {
  local line kind done_bytes total name code message
  while IFS= read -r line; do
    case $line in
      "progress "*)
        read -r kind done_bytes total name <<<"$line"
        draw_bar "Import the disc" "$done_bytes" "$total" "$name"
        ;;
      "result "*)
        read -r kind code message <<<"$line"
        close_bar
        if [ "$code" = 0 ]; then echo "$message"; else echo "Import failed (code $code): $message"; fi
        ;;
      *) close_bar; printf '%s\n' "$line" ;;
    esac
  done
}

# The build script's protocol: a bar per step, detail lines under it, then where the game is and how to start it.
show_build() {
  local line kind rest step_name='' done_amount total detail app=''
  while IFS= read -r line; do
    kind=${line%% *}
    rest=${line#* }
    [ "$rest" = "$line" ] && rest=''
    case $kind in
      step)
        close_bar
        step_name=${rest#* }
        draw_bar "$step_name" 0 1 ''
        ;;
      progress)
        read -r done_amount total detail <<<"$rest"
        draw_bar "$step_name" "$done_amount" "$total" "$detail"
        ;;
      log) close_bar; printf '  %s\n' "$rest" ;;
      done) close_bar; app=$rest ;;
      error) close_bar; printf 'The build failed: %s\n' "$rest" ;;
      *) close_bar; printf '%s\n' "$line" ;;
    esac
  done
  close_bar
  if [ -z "$app" ]; then return; fi
  if [ "$(uname)" = Darwin ]; then
    printf 'Orvane is ready: %s\n' "$app"
    printf 'Start it with:\n  %q\n' "$app/Contents/MacOS/Orvane"
  else
    printf 'The game is ready: %s\n' "$app"
    printf 'Start it from the menu (Sarvakai: Duskvane) or with:\n  %q\n' "$app/bin/orvane"
  fi
}

cd "$root"
if [ -n "${ORVANE_KIT:-}" ]; then
  kit=$ORVANE_KIT
  importer=$kit/bin/orvane-disc-import
else
  "$root/scripts/setup.sh"
  cmake --preset dev >/dev/null
  targets=(sample_disc orvane-disc-import)
  [ "$mode" = build ] && targets+=(OrvaneInstallerKit)
  cmake --build --preset dev --target "${targets[@]}"
  kit=$root/build/dev/OrvaneInstaller.app/Contents/Resources/kit
  importer=$root/build/dev/importer/orvane-disc-import
  image=${image:-$root/build/dev/sample/duskvane-sample.iso}
fi
if [ -z "$image" ]; then
  echo "run.sh: give the disc image (there is no sample disc without a build)" >&2
  exit 2
fi

if [ "$mode" = import ]; then
  disc_folder=$(data_folder)/disc
  echo "Importing $image into $disc_folder"
  "$importer" "$image" "$disc_folder" 2>&1 | show_import
else
  echo "Building Orvane from $image"
  python3 "$kit/../orvane_install.py" --kit "$kit" --image "$image" 2>&1 | show_build
fi
