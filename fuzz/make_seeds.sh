#!/bin/bash
# Makes the seed corpora of the disc, executable, decoder and protocol fuzz targets from small fixtures made by the
# real tools (xorriso, genisoimage, maxcso) and by make_seeds.py.
# usage: make_seeds.sh <maxcso> <sample boot executable> <output folder>
set -euo pipefail
maxcso=$1 elf=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$out"
mkdir -p "$out"/{iso9660,zso,cue,elf,r5900,importer_protocol} "$out/work/tree/DATA/DEEP/DEEPER" "$out/work/tree/EMPTY"
cd "$out/work"
printf 'BOOT2 = cdrom0:\\SLUS_298.76;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n' > tree/SYSTEM.CNF
head -c 5000 /dev/urandom > tree/SLUS_298.76
seq 1 900 | sed 's/$/ seed text/' > tree/DATA/TEXT.TXT
: > tree/DATA/ZERO.BIN
echo nested > tree/DATA/DEEP/DEEPER/NOTE.TXT

xorriso -as mkisofs -quiet -iso-level 2 -o "$out/iso9660/xorriso.iso" tree 2> /dev/null
genisoimage -quiet -no-pad -o "$out/iso9660/genisoimage.iso" tree
"$maxcso" --quiet --format=zso "$out/iso9660/genisoimage.iso" -o "$out/zso/plain.zso"
"$maxcso" --quiet --format=zso --block=8192 "$out/iso9660/genisoimage.iso" -o "$out/zso/block8k.zso"
"$maxcso" --quiet --format=zso --use-lz4brute "$out/iso9660/genisoimage.iso" -o "$out/zso/lz4.zso"

python3 "$here/make_seeds.py" "$elf" "$out"
rm -rf "$out/work"
touch "$out/stamp"
