#!/bin/bash
# Makes the seed corpora of the disc, executable, decoder and protocol fuzz targets from small fixtures made by the
# real tools (xorriso, genisoimage, maxcso, the MIPS cross compiler) and by make_seeds.py.
# usage: make_seeds.sh <maxcso> <sample boot executable> <output folder> [<mipsel gcc>]
set -euo pipefail
maxcso=$1 elf=$2 out=$3 gcc=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$out"
mkdir -p "$out"/{iso9660,zso,cue,elf,ee_recompile,r5900,importer_protocol,build_protocol} "$out/work/tree/DATA/DEEP/DEEPER" "$out/work/tree/EMPTY"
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

# Small executables for the whole-program recompiler, for the Emotion Engine and for plain MIPS II.
if [ -n "$gcc" ]; then
  flags=(-O1 -G0 -mno-abicalls -fno-pic -static -nostdlib -ffreestanding -fno-stack-protector
         -fno-asynchronous-unwind-tables -msingle-float -Wl,-e,_start -Wl,--build-id=none)
  "$gcc" "${flags[@]}" -march=r5900 -o "$out/ee_recompile/r5900.elf" "$here/seed_program.c"
  "$gcc" "${flags[@]}" -march=mips2 -Wa,--no-warn -o "$out/ee_recompile/mips2.elf" "$here/seed_program.c"
fi

python3 "$here/make_seeds.py" "$elf" "$out"
rm -rf "$out/work"
touch "$out/stamp"
