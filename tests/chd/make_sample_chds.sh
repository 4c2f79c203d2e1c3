#!/bin/bash
# Converts the sample disc to CHD images with both chdman versions: CD from the ISO and from a raw Mode 2 track,
# DVD, and 2048-byte hard-disk units.
# usage: make_sample_chds.sh <make_tracks> <chdman 0.251> <chdman 0.289> <sample iso> <output folder>
set -euo pipefail
tracks_tool=$1 old=$2 new=$3 iso=$4 out=$5

rm -rf "$out"
mkdir -p "$out/tracks"
"$tracks_tool" tracks "$iso" "$out/tracks"
"$old" createcd -i "$iso" -o "$out/cd_0251.chd" > /dev/null
"$new" createcd -i "$iso" -o "$out/cd_0289.chd" > /dev/null
"$old" createcd -i "$out/tracks/mode2.cue" -o "$out/cd_mode2_0251.chd" > /dev/null
"$new" createcd -i "$out/tracks/mode2.cue" -o "$out/cd_mode2_0289.chd" -c cdzs,cdzl > /dev/null
"$new" createdvd -i "$iso" -o "$out/dvd_0289.chd" > /dev/null
"$new" createdvd -i "$iso" -o "$out/dvd_zstd_0289.chd" -c zstd > /dev/null
"$old" createhd -i "$iso" -ss 2048 -o "$out/hd_0251.chd" > /dev/null
rm -rf "$out/tracks"
touch "$out/stamp"
