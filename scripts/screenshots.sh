#!/usr/bin/env bash
# Saves pictures of the launcher window in each state (first start, importing, imported, wrong disc, disc ready,
# running) as PNG files, drawn off screen in the Fusion style.
# Usage: scripts/screenshots.sh [folder]   (default: build/screenshots/launcher)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots/launcher}
build=${ORVANE_SCREENSHOT_BUILD:-$root/build/screenshots}

cd "$root"
[ -f "$build/CMakeCache.txt" ] || cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" --target launcher_screenshots -j2
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  "$build/tests/launcher/Screenshots.app/Contents/MacOS/launcher_screenshots" "$out"
