#!/usr/bin/env bash
# Saves pictures of the installer window in each phase (offscreen) into a folder.
# Usage: scripts/installer-screenshots.sh [folder]   (default: build/installer-screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/installer-screenshots}
build=${ORVANE_BUILD_DIR:-$root/build/dev}

cd "$root"
[ -f "$build/CMakeCache.txt" ] || cmake --preset dev -B "$build" >/dev/null
cmake --build "$build" --target installer_screenshots -j2
QT_QPA_PLATFORM=offscreen "$build/tests/installer/installer_screenshots" "$out"
