#!/usr/bin/env bash
# Peak memory of importing a dual-layer-sized DVD CHD: the sample disc followed by zeros up to 8.5 GB (a sparse
# file), made into CHD images by chdman with its default DVD codecs and with zstd, imported by orvane-disc-import
# next to the plain image. Target: at most 12 MB for every CHD.
# Usage: bench/chd/memory.sh IMPORTER CHDMAN SAMPLE_ISO [WORK_DIR]
set -euo pipefail

importer=$(realpath "$1")
chdman=$(realpath "$2")
sample_iso=$(realpath "$3")
work=${4:-${TMPDIR:-/tmp}/orvane-chd-memory-bench}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

image=$work/dual-layer.iso
cp "$sample_iso" "$image"
truncate -s 8500000768 "$image"  # 4150391 sectors of 2048 bytes
echo "image: $(stat -c %s "$image") bytes"

# Prints the importer's peak resident memory for one image, and fails when the import fails.
peak() {
  rm -rf "$work/out"
  /usr/bin/time -f '%M' -o "$work/rss" "$importer" "$1" "$work/out/disc" >"$work/log"
  grep -q '^result 0 ' "$work/log" || { cat "$work/log" >&2; return 1; }
  awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"
}

printf '%-16s %9s %9s %9s\n' image "CHD MB" hunks "peak MB"
printf '%-16s %9s %9s %9s\n' "iso" - - "$(peak "$image")"
for codecs in default zstd; do
  chd=$work/dual-layer-$codecs.chd
  options=()
  [ "$codecs" = zstd ] && options=(-c zstd)
  "$chdman" createdvd -i "$image" -o "$chd" -f "${options[@]}" >/dev/null 2>&1
  hunks=$("$chdman" info -i "$chd" | awk -F: '/Total Hunks/ { gsub(/[ ,]/, "", $2); print $2 }')
  printf '%-16s %9.1f %9s %9s\n' "dvd $codecs" "$(awk -v b="$(stat -c %s "$chd")" 'BEGIN { print b / 1048576 }')" \
    "$hunks" "$(peak "$chd")"
  rm -f "$chd"
done
echo "target: at most 12 MB for every CHD"
