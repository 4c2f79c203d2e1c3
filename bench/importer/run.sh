#!/usr/bin/env bash
# Measures orvane-disc-import on a generated disc image of at least 2 GiB against two references on the same
# disk: `xorriso -osirrox on -indev IMG -extract / DIR` and `cp IMG DIR/copy && sync`, and reports the importer's
# peak memory. Targets: import >= 0.9x of cp+sync, faster than xorriso, peak memory <= 16 MB.
# Usage: bench/importer/run.sh IMPORTER SAMPLE_ELF [WORK_DIR]
set -euo pipefail

importer=$(realpath "$1")
sample_elf=$(realpath "$2")
work=${3:-${TMPDIR:-/tmp}/orvane-importer-bench}
mkdir -p "$work"
image=$work/bench-2g.iso

# The supported disc's two root files plus four 512 MiB files (sparse in the tree; the image holds them whole).
if [ ! -f "$image" ]; then
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/DATA" "$tree/MOVIE"
  printf 'BOOT2 = cdrom0:\\SLUS_298.76;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n' >"$tree/SYSTEM.CNF"
  cp "$sample_elf" "$tree/SLUS_298.76"
  for name in DATA/PACK0.BIN DATA/PACK1.BIN MOVIE/INTRO.PSS MOVIE/ENDING.PSS; do
    truncate -s 512M "$tree/$name"
    printf 'orvane bench %s' "$name" | dd of="$tree/$name" conv=notrunc status=none
  done
  xorriso -as mkisofs -quiet --norock -o "$image.part" "$tree" 2>/dev/null
  mv "$image.part" "$image"
  rm -rf "$tree"
fi
image_bytes=$(stat -c %s "$image")

# Every run starts from the image in the page cache and an empty destination, and is measured to the end of its
# last write reaching the disk where the command itself waits for that (the importer and cp+sync do).
warm_and_clear() {
  cat "$image" >/dev/null
  rm -rf "$work/out"
  mkdir -p "$work/out"
  sync
}

# Runs a command and leaves its wall-clock time in `seconds`.
timed() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
}

# The disk is shared and its speed varies from second to second: every command runs in each of several rounds,
# interleaved, and its best time counts.
rounds=${BENCH_ROUNDS:-5}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
largest() { awk -v a="$1" -v b="$2" 'BEGIN { print (a > b) ? a : b }'; }
import_seconds="" xorriso_seconds="" xorriso_sync_seconds="" cp_seconds="" peak_kib=0
for ((round = 1; round <= rounds; round++)); do
  warm_and_clear
  timed /usr/bin/time -f '%M' -o "$work/import.rss" "$importer" "$image" "$work/out/disc" >"$work/import.log"
  import_seconds=$(best "$seconds" "$import_seconds")
  echo "round $round: import $seconds s, $(tail -n 1 "$work/import.log")"
  content_bytes=$(du -sb --apparent-size "$work/out/disc" | cut -f1)
  peak_kib=$(largest "$(cat "$work/import.rss")" "$peak_kib")

  warm_and_clear
  timed xorriso -osirrox on -indev "$image" -extract / "$work/out/xorriso" 2>/dev/null
  xorriso_seconds=$(best "$seconds" "$xorriso_seconds")
  echo "round $round: xorriso $seconds s"

  # xorriso leaves its files in the page cache; with a sync it does what the importer does.
  warm_and_clear
  timed sh -c 'xorriso -osirrox on -indev "$1" -extract / "$2/xorriso" 2>/dev/null && sync' sh "$image" "$work/out"
  xorriso_sync_seconds=$(best "$seconds" "$xorriso_sync_seconds")
  echo "round $round: xorriso+sync $seconds s"

  warm_and_clear
  timed sh -c 'cp "$1" "$2/copy" && sync' sh "$image" "$work/out"
  cp_seconds=$(best "$seconds" "$cp_seconds")
  echo "round $round: cp+sync $seconds s"
done
rm -rf "$work/out"

awk -v image="$image_bytes" -v content="$content_bytes" -v imp="$import_seconds" -v xor="$xorriso_seconds" \
    -v xsync="$xorriso_sync_seconds" \
    -v cp="$cp_seconds" -v rss="$peak_kib" 'BEGIN {
  mb = 1048576
  importRate = content / mb / imp; xorrisoRate = content / mb / xor; cpRate = image / mb / cp
  xorrisoSyncRate = content / mb / xsync
  printf "image: %.0f MiB, files: %.0f MiB\n", image / mb, content / mb
  printf "orvane-disc-import:   %8.1f MB/s  (%.2f s)\n", importRate, imp
  printf "xorriso -osirrox:     %8.1f MB/s  (%.2f s)\n", xorrisoRate, xor
  printf "xorriso + sync:       %8.1f MB/s  (%.2f s)\n", xorrisoSyncRate, xsync
  printf "cp + sync:            %8.1f MB/s  (%.2f s)\n", cpRate, cp
  printf "import / cp+sync:     %8.2fx  (target >= 0.90x)\n", importRate / cpRate
  printf "import / xorriso:     %8.2fx  (target > 1x)\n", importRate / xorrisoRate
  printf "import / xorriso+sync:%8.2fx\n", importRate / xorrisoSyncRate
  printf "importer peak memory: %8.1f MB  (target <= 16 MB)\n", rss / 1024
}'
