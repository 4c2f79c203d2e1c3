#!/bin/bash
# Makes small CHD images (at least 32 hunks each, as chdman needs) for the CHD fuzzer's seed corpus.
# usage: make_chd_seeds.sh <make_tracks> <chdman 0.251> <chdman 0.289> <sample folder> <output folder>
set -euo pipefail
tracks_tool=$1 old=$2 new=$3 samples=$4 out=$5

work=$out/work
rm -rf "$out"
mkdir -p "$work/tree" "$out/corpus"
cd "$work"
seq 1 1700 | sed 's/$/ seed line of text/' > tree/TEXT.TXT
head -c 12000 /dev/zero > tree/ZERO.BIN
genisoimage -quiet -no-pad -V SEED -o small.iso tree
"$tracks_tool" tracks small.iso .

make() {  # make <chdman> <name> <command> <arguments...>
    local tool=$1 name=$2
    shift 2
    "$tool" "$@" -o "$out/corpus/$name.chd" -f > /dev/null
}
for codec in cdlz cdzl cdfl zlib none; do make "$old" "cd_$codec" createcd -i mode1.cue -hs 2448 -c "$codec"; done
make "$new" cd_cdzs createcd -i mode1.cue -hs 2448 -c cdzs
make "$old" cd_mode2 createcd -i mode2.cue -hs 2448
make "$old" cd_iso createcd -i small.iso -hs 2448
for codec in zlib lzma huff flac none; do make "$old" "raw_$codec" createraw -i small.iso -us 2048 -hs 2048 -c "$codec"; done
make "$new" raw_zstd createraw -i small.iso -us 2048 -hs 2048 -c zstd
make "$new" dvd createdvd -i small.iso -hs 2048
cp "$samples/chd-v3.chd" "$samples/chd-v4.chd" "$out/corpus/"
touch "$out/stamp"
