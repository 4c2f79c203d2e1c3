#!/usr/bin/env bash
# Makes the Debian package from a build (default: the dev build that the tests use) and lints it with lintian.
# Usage: scripts/package.sh [PRESET]
# The dev and asan builds accept only the generated sample disc; a package for users is made from the release preset,
# configured with the genuine disc's boot settings (see README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-dev}
build=$root/build/$preset

"$root/scripts/setup.sh"
cd "$root"
cmake --build "$build"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package"
package=$(ls "$build"/package/orvane_*.deb)
echo "package: $package"
dpkg-deb --info "$package" | sed -n '/Package:/,$p'
# A description assembled from a CMake list starts its lines with the list's ";"; lintian does not mind, people do.
if dpkg-deb --field "$package" Description | grep -q '^ ;'; then
  echo "package.sh: the package description has lines that start with \";\"" >&2
  exit 1
fi
lintian --fail-on error,warning "$package"
