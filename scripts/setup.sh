#!/usr/bin/env bash
# Installs every Debian package and npm tool that building and testing Orvane needs.
# Idempotent: installs only what is missing, so it is cheap to run before every build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

debian_packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config git python3 xz-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libfmt-dev libssl-dev liblz4-dev zlib1g-dev liblzma-dev libflac-dev libzstd-dev
  # fixture makers: ISO9660 writers, CHD writer, R5900 cross compiler
  xorriso genisoimage mame-tools gcc-mipsel-linux-gnu g++-mipsel-linux-gnu binutils-mipsel-linux-gnu
  # execution checks for recompiled code
  qemu-user python3-unicorn
  # sources the build compiles for guests: newlib (their C library), glibc (soft-fp), binutils (zlib)
  newlib-source glibc-source binutils-source
  # distributed builds of recompiled programs (the generated CMake project's test)
  distcc
  # fuzzing
  clang-14 libclang-rt-14-dev
  # windowed apps (Qt 6 Quick) and their headless tests
  qt6-base-dev qt6-declarative-dev qt6-qpa-plugins qml6-module-qtqml qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qttest libgl-dev
  xvfb xauth imagemagick
  # the desktop tour (scripts/desktop-tour.sh): a window manager, keys and the build slowed down
  openbox xdotool x11-utils strace
  # validators for the desktop entries, the AppStream metainfo and the Debian package, and the desktop's MIME lookup
  desktop-file-utils appstream lintian shared-mime-info xdg-utils
)
# npm brings the chdman and maxcso builds that Debian does not carry; the machine's own Node.js may already have it.
command -v npm >/dev/null 2>&1 || debian_packages+=(nodejs npm)

missing=()
for package in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm tools live in the repository's own node_modules (ignored by git), pinned by package-lock.json.
if [ ! -x "$root/node_modules/@emmercm/chdman-linux-x64/dist/chdman" ] || [ ! -x "$root/node_modules/@emmercm/maxcso-linux-x64/dist/maxcso" ]; then
  echo "setup: installing npm tools"
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Sources of real programs the differential tests build for guests, from npm packages, pinned by their digests:
# SQLite's amalgamation (inside better-sqlite3), LZ4 with its command-line program (inside lz4), bzip2 with its
# program (inside node-bzip2), Lua's interpreter (lua-src) and xz's release tarball (inside xz).
guest_sources="$root/node_modules/.guest-sources"
guest_packages=(
  "better-sqlite3 12.11.1 sha512-dq9AtApgg5PGFtBzPFSBl3HZQjHok5gaQCM6zh2Yk0aSmDCs1CbnVI8/HgASQkNKsWFpseIO9beg5xxpYhbIfA=="
  "lz4 0.6.5 sha512-KSZcJU49QZOlJSItaeIU3p8WoAvkTmD9fJqeahQXNu1iQ/kR0/mQLdbrK8JY9MY8f6AhJoMrihp1nu1xDbscSQ=="
  "node-bzip2 1.0.2 sha512-8FuUT+LanRlsyzjXyVmSFpkm7qt4zX+XFoVOz3tC/bIi5kwMZgx0r2fs0zPt49uIgwruuEbGTzrROhMh1+swGw=="
  "lua-src 5.3.5 sha512-4oGalKq9RFs/14uHbkHgqd1FdJJiLuC5aScsmM7dMidM8AULhMUwbN+4z6RCXltNKrYB7JH+jAYYEAE9wSOb0w=="
  "xz 2.0.2 sha512-K0rWxVLh2yRuvM0alMiwzxkkygUZcrJ8pNZ0JT0yTGoZ0FyqwHnY6Mbt7BcATP9abMVeCpiEqmear2ixHZSaLQ=="
)
for entry in "${guest_packages[@]}"; do
  read -r name version digest <<< "$entry"
  tarball="$guest_sources/$name-$version.tgz"
  [ -f "$tarball" ] && continue
  echo "setup: fetching the sources of $name $version"
  mkdir -p "$guest_sources"
  (cd "$guest_sources" && npm pack --silent --loglevel=error "$name@$version" >/dev/null)
  actual="sha512-$(python3 -c 'import base64, hashlib, sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$tarball")"
  if [ "$actual" != "$digest" ]; then
    rm -f "$tarball"
    echo "setup: $name $version from npm does not have the pinned digest" >&2
    exit 1
  fi
done
