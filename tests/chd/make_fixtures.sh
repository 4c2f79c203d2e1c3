#!/bin/bash
# Makes the CHD test images with chdman from a generated ISO9660 image and raw CD tracks made from it.
# usage: make_fixtures.sh <make_tracks> <chdman 0.251> <chdman 0.289> <output folder>
set -euo pipefail
tracks_tool=$1 old=$2 new=$3 out=$4

rm -rf "$out"
mkdir -p "$out"
cd "$out"
"$tracks_tool" tree tree
genisoimage -quiet -R -J -V ORVANE_CHD_TEST -o disc.iso tree
"$tracks_tool" tracks disc.iso .

make() {  # make <chdman> <name> <command> <arguments...>
    local tool=$1 name=$2
    shift 2
    "$tool" "$@" -o "$name.chd" -f > "$name.log" 2>&1 || { cat "$name.log"; exit 1; }
}

# CD images
make "$old" cd_mode1_default createcd -i mode1.cue
for codec in cdlz cdzl cdfl zlib none; do make "$old" "cd_mode1_$codec" createcd -i mode1.cue -c "$codec"; done
make "$new" cd_mode1_cdzs createcd -i mode1.cue -c cdzs
make "$new" cd_mode1_new_default createcd -i mode1.cue
make "$old" cd_mode1_small createcd -i mode1.cue -c cdlz,cdzl -hs 2448
make "$old" cd_mode1_large createcd -i mode1.cue -c cdlz,cdzl,cdfl -hs 78336
make "$old" cd_mode2_default createcd -i mode2.cue
make "$new" cd_mode2_cdzs createcd -i mode2.cue -c cdzs
make "$old" cd_pregap createcd -i pregap.cue
make "$old" cd_mixed createcd -i mixed.cue
make "$old" cd_iso createcd -i disc.iso

# DVD images and raw images of 2048-byte units
make "$new" dvd_default createdvd -i disc.iso
make "$new" dvd_zstd createdvd -i disc.iso -c zstd
make "$old" hd_2048 createhd -i disc.iso -ss 2048
for codec in zlib lzma huff flac none; do make "$old" "raw_$codec" createraw -i disc.iso -us 2048 -hs 16384 -c "$codec"; done
make "$new" raw_zstd createraw -i disc.iso -us 2048 -hs 16384 -c zstd
make "$old" raw_small createraw -i disc.iso -us 2048 -hs 2048 -c zlib,huff
make "$old" raw_large createraw -i disc.iso -us 2048 -hs 131072 -c lzma,zlib
# Repeated hunks, so the map holds self references of each form: a run of one hunk, a repeated sequence, both again
for letter in A A A A B C A B C D A A B C D; do head -c 16384 /dev/zero | tr '\0' "$letter"; done > repeats.bin
make "$old" repeats_old createraw -i repeats.bin -us 2048 -hs 16384 -c zlib
make "$new" repeats_new createraw -i repeats.bin -us 2048 -hs 16384 -c zlib

# A child that needs its parent
make "$old" parent createraw -i disc.iso -us 2048 -hs 16384 -c zlib
cp disc.iso changed.iso
printf 'CHANGED' | dd of=changed.iso bs=1 seek=300000 conv=notrunc status=none
make "$old" child createraw -i changed.iso -us 2048 -hs 16384 -c zlib -op parent.chd

# Track metadata added to an image of 2048-byte units: a type whose user data does not fit in a unit, and
# track 1 listed after three other tracks, and a track in the older text form
track() { echo "TRACK:$1 TYPE:$2 SUBTYPE:NONE FRAMES:$3 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0"; }
cp raw_none.chd lying_type.chd
"$old" addmeta -i lying_type.chd -t CHT2 -ix 0 -vt "$(track 1 MODE2_RAW 2125)" > /dev/null
cp raw_none.chd track_order.chd
for index in 0 1 2; do
    "$old" addmeta -i track_order.chd -t CHT2 -ix $index -vt "$(track $((4 - index)) MODE1 10)" > /dev/null
done
"$old" addmeta -i track_order.chd -t CHT2 -ix 3 -vt "$(track 1 MODE1 2125)" > /dev/null
cp raw_none.chd older_track_form.chd
"$old" addmeta -i older_track_form.chd -t CHTR -ix 0 -vt "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:2125" > /dev/null
# A frame count beyond 32 bits (2^32 + 100): no track, so the 2048-byte units are read as a DVD
cp raw_none.chd frames_overflow.chd
"$old" addmeta -i frames_overflow.chd -t CHT2 -ix 0 -vt "$(track 1 MODE1 4294967396)" > /dev/null

touch stamp
