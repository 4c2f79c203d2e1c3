#!/usr/bin/env bash
# Drives the installed package as a new user would: the Debian package installed with apt-get, the windows on an X
# display (Xvfb) under a window manager (openbox), worked with the keyboard (xdotool), and a picture of each state
# saved in docs/screenshots/desktop/ (the commands' own words beside them as .txt). The user is a new one each time;
# the package, the user and the fake game runtimes are removed after. It stops at the first state that is not as
# expected. Needs root (apt-get, useradd). Usage: scripts/desktop-tour.sh [PRESET]   (default: dev, which takes the
# sample disc)
#   ORVANE_TOUR_PACKAGE=FILE   use this package instead of making one with scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-dev}
build=$root/build/$preset
out=$root/docs/screenshots/desktop
user=orvane-tour
display=:77
log=$build/desktop-tour.log
system_runtime=/usr/lib/orvane/runtime

[ "$(id -u)" -eq 0 ] || { echo "desktop-tour.sh: run it as root (it installs the package and adds a user)" >&2; exit 2; }
"$root/scripts/setup.sh"
package=${ORVANE_TOUR_PACKAGE:-}
if [ -z "$package" ]; then
  "$root/scripts/package.sh" "$preset" >/dev/null
  package=$(ls "$build"/package/orvane_*.deb)
fi
sample=$build/sample/duskvane-sample.iso
[ -f "$sample" ] || { echo "desktop-tour.sh: no sample disc in $build" >&2; exit 2; }
[ -e "$system_runtime" ] && { echo "desktop-tour.sh: $system_runtime exists; the tour would remove it" >&2; exit 2; }

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$system_runtime" "${runtime_dir:-}"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orvane >/dev/null 2>&1 || true
  userdel -r "$user" >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() { echo "desktop-tour.sh: $*" >&2; exit 1; }

: > "$log"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >>"$log" 2>&1
userdel -r "$user" >/dev/null 2>&1 || true
useradd --create-home --shell /bin/sh "$user"
home=$(getent passwd "$user" | cut -d: -f6)
data=$home/.local/share/orvane
runtime_dir=/tmp/$user-runtime
rm -rf "$runtime_dir" && install -d -m 700 -o "$user" "$runtime_dir"

# The user's images: the disc, another disc, and the files a user may pick by mistake.
discs=$home/Discs
install -d "$discs"
cp "$sample" "$discs/Duskvane (USA).iso"
printf 'not a disc\n' > "$discs/notes.iso"
head -c 1000000 "$sample" > "$discs/cut short.iso"
truncate -s 3221225472 "$discs/DVD image 3 GiB.iso"
mkdir -p "$discs/a folder.iso" "$runtime_dir/other/DATA"
printf 'BOOT2 = cdrom0:\\OTHER_000.00;1\n' > "$runtime_dir/other/SYSTEM.CNF"
xorriso -as mkisofs -quiet -V OTHER -o "$discs/Another game.iso" "$runtime_dir/other" 2>>"$log"
rm -rf "$runtime_dir/other"
cp "$sample" "$discs/unreadable.iso"
chown -R "$user:" "$discs" && chmod 000 "$discs/unreadable.iso"

as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin DISPLAY="$display" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$runtime_dir" "$@"
}

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >>"$log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do as_user xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
as_user openbox >>"$log" 2>&1 &
pids+=($!)
sleep 1

rm -rf "$out" && mkdir -p "$out"
shots=0
windows() { as_user xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
# Waits until the window named $1 is shown and focused.
window() {
  local id
  id=$(as_user xdotool search --sync --onlyvisible --name "^$1\$" | head -1)
  as_user xdotool windowactivate --sync "$id" 2>>"$log" || true
}
# Saves the window $1 with its frame as NN-$2.png, once it has drawn for $3 seconds (default 1).
shot() {
  sleep "${3:-1}"
  shots=$((shots + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$out" "$shots" "$2")
  # The user draws into a file of theirs, moved here after.
  as_user import -window "$(windows "$1" | head -1)" -frame "$runtime_dir/shot.png" 2>>"$log" ||
    as_user import -window root "$runtime_dir/shot.png"
  mv "$runtime_dir/shot.png" "$file"
  chown "$(stat -c %u:%g "$out")" "$file"
  echo "shot: $file"
}
keys() { as_user xdotool key --delay 150 "$@"; }
# Clicks at ($2, $3) from the top right corner of window $1.
click_from_top_right() {
  local id
  id=$(windows "$1" | head -1)
  eval "$(as_user xdotool getwindowgeometry --shell "$id")"
  as_user xdotool mousemove --window "$id" $((WIDTH - $2)) "$3" click 1
}
size_of() { as_user xdotool getwindowgeometry "$(windows "$1" | head -1)" | grep Geometry; }
resize() { as_user xdotool windowsize "$(windows "$1" | head -1)" "$2" "$3"; }
# Starts a program as the user in the background.
start() {
  as_user "$@" >>"$log" 2>&1 &
  pids+=($!)
}
# Every process of the build slowed down: each read at an offset waits, so the import takes seconds.
slowly=(strace -f -qq -o /dev/null -e trace=pread64 -e inject=pread64:delay_enter=150000)
wait_for() {  # waits up to $2 seconds (default 60) for the shell test $1
  local tries=$((${2:-60} * 5))
  while ! eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "gave up waiting for: $1"
    sleep 0.2
  done
}
install_log=$home/.local/state/orvane/install.log
log_id() { stat -c %i "$install_log" 2>/dev/null || echo none; }
# Hands $1 to the running installer (a second start) and waits until its build has written $2 to a new log.
build_reaching() {
  local before
  before=$(log_id)
  as_user orvane-installer "$1" >>"$log" 2>&1
  wait_for "[ \"\$(log_id)\" != '$before' ] && grep -q -- '$2' '$install_log'" "${3:-120}"
}
staging_left() { ls -d "$data"/*.importing "$data"/*.building "$data"/*.old 2>/dev/null || true; }

echo "== the package, as a new user finds it"
as_user timeout 10 orvane > "$out/orvane-before-a-build.txt" 2>&1 || true
as_user timeout 10 orvane-installer --help > "$out/orvane-installer-help.txt" 2>&1 || true
[ "$(ls /usr/share/applications | grep -c orvane)" -eq 1 ] || fail "the package has more than one menu entry"

echo "== the installer: first start, the chooser, files that are no disc"
start orvane-installer
window "Orvane Installer"
shot "Orvane Installer" installer-first-start 2
keys Return  # Choose Disc Image…, where the focus rests; without a portal Qt's chooser opens inside the window
shot "Orvane Installer" chooser-home
keys Return  # into the Discs folder
shot "Orvane Installer" chooser-sizes-over-2-GiB
keys Escape
for image in "notes.iso" "missing.iso" "a folder.iso" "unreadable.iso" "cut short.iso" "Another game.iso"; do
  build_reaching "$discs/$image" "error "
  shot "Orvane Installer" "installer-$(echo "${image%.iso}" | tr 'A-Z ' 'a-z-')"
done
[ "$(windows "Orvane Installer" | wc -l)" -eq 1 ] || fail "a second start opened a second installer window"
keys ctrl+q
wait_for "[ -z \"\$(windows 'Orvane Installer')\" ]" 10

echo "== a build, slowed down: import, compile, the question on closing, the end without a runtime"
start "${slowly[@]}" orvane-installer "$discs/Duskvane (USA).iso"
window "Orvane Installer"
wait_for "grep -q ' progress [1-9]' '$install_log'" 120
size_at_start=$(size_of "Orvane Installer")
shot "Orvane Installer" installer-importing 4
wait_for "grep -q 'step 2 ' '$install_log'" 120
shot "Orvane Installer" installer-compiling
resize "Orvane Installer" 440 320
shot "Orvane Installer" installer-compiling-at-the-minimum-size
resize "Orvane Installer" 600 580
keys ctrl+w
shot "Orvane Installer" installer-quit-during-build
keys Return  # Keep Building, where the focus rests
wait_for "grep -q ' done ' '$install_log'" 900
shot "Orvane Installer" installer-finished-without-runtime 2
[ "$(size_of "Orvane Installer")" = "$size_at_start" ] || fail "the window changed its size during the build"
[ -z "$(staging_left)" ] || fail "left behind: $(staging_left)"
{
  echo "menu entries:"; ls "$home/.local/share/applications/"
  echo "cache folders:"; ls -A "$home/.cache"
  echo "log folder:"; ls -A "$home/.local/state/orvane"
  echo "default programs:"
  for type in application/x-cd-image application/x-cue application/x-mame-chd application/x-zso; do
    echo "  $type: $(as_user xdg-mime query default "$type")"
  done
} > "$out/after-the-build.txt" 2>&1
desktop-file-validate "$home/.local/share/applications/"*.desktop >> "$out/after-the-build.txt" 2>&1 || true

echo "== the game: without a runtime, then a fake runtime in each place"
start orvane
window "Orvane"
shot "Orvane" game-without-runtime 2
as_user orvane >>"$log" 2>&1 || true
sleep 2
[ "$(windows "Orvane" | wc -l)" -eq 1 ] || fail "a second start opened a second game window"
resize "Orvane" 420 300
shot "Orvane" game-at-the-minimum-size
resize "Orvane" 560 380
keys ctrl+q
wait_for "[ -z \"\$(windows 'Orvane')\" ]" 10

fake_runtime() {  # $1: the folder, $2: what the script does
  mkdir -p "$1/scripts"
  printf '#!/bin/sh\n%s\n' "$2" > "$1/scripts/orvane_run.sh"
  chmod 755 "$1/scripts/orvane_run.sh"
}
for place in "$system_runtime" "$data/runtime" "$data/game/lib/runtime"; do
  case $place in
    "$system_runtime") name=system; action='sleep 4' ;;
    "$data/runtime") name=data; action='echo "the runtime stops"; exit 3' ;;
    *) name=game; action='sleep 4' ;;
  esac
  fake_runtime "$place" "$action"
  [ "$place" = "$system_runtime" ] || chown -R "$user:" "$data"
  start orvane
  window "Orvane"
  shot "Orvane" "game-runtime-in-the-$name-folder"
  keys Return  # Play
  shot "Orvane" "game-runtime-in-the-$name-folder-played" 2
  keys ctrl+q
  wait_for "[ -z \"\$(windows 'Orvane')\" ]" 20
done

echo "== cancels at several points, and Remove Game Data"
start "${slowly[@]}" orvane-installer
window "Orvane Installer"
for point in ' progress [1-9]' 'step 1 ' 'step 2 ' 'step 3 '; do
  build_reaching "$discs/Duskvane (USA).iso" "$point"
  keys Return  # Cancel, where the focus rests
  wait_for "! pgrep -u '$user' -f orvane_install.py >/dev/null" 60
  shot "Orvane Installer" "installer-cancelled-at-$(echo "$point" | tr -dc 'a-z0-9' | head -c 16)" 2
  [ -z "$(staging_left)" ] || fail "left behind after a cancel at '$point': $(staging_left)"
done
click_from_top_right "Orvane Installer" 70 22  # Remove Game Data…
shot "Orvane Installer" installer-remove-game-data-question
keys Tab Return  # from Cancel to Remove
wait_for "[ ! -e '$data/disc' ] && [ ! -e '$data/game' ]" 60
shot "Orvane Installer" installer-game-data-removed 2
{
  echo "menu entries:"; ls -A "$home/.local/share/applications/"
  echo "data folder:"; ls -A "$data"
} > "$out/after-remove-game-data.txt" 2>&1
keys ctrl+q

echo "== done: $shots pictures in $out; log: $log"
