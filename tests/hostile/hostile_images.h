// Disc images, cue sheets, ZSO files and executables shaped to make a reader slow, each growing with `count`, for
// the hostile-input bench.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::hostile {

using Bytes = std::vector<uint8_t>;

// ISO9660 images (2048-byte sectors, the volume descriptor at sector 16, the root directory at sector 20).
// `count` directories whose extents start one sector apart and overlap by all but that sector; their sectors are
// full of file records, so listing each of them lists most of the others' records again.
Bytes isoOverlappingDirectories(uint32_t count);
// `count` sectors of directories full of small file records (empty files), 64 sectors per directory.
Bytes isoManyRecords(uint32_t count);
// Sixteen levels of folders with the longest names, and `count` sectors of file records at the bottom.
Bytes isoDeepTree(uint32_t count);
// `count` sectors of file records that all name the same extent: the whole image.
Bytes isoSharedExtents(uint32_t count);

// A cue sheet of a data track, then a file of a long name holding `count` audio tracks.
std::string cueManyTracks(uint32_t count);

// A ZSO image of `count` blocks of 2048 bytes, each its own small LZ4 block of zeros.
Bytes zsoManyBlocks(uint32_t count);

// Little-endian MIPS executables (code at 0x00100000): `count` functions of two instructions, each with its
// function symbol.
Bytes elfManyFunctions(uint32_t count);
// The same code, with each symbol sized to the end of the code, so every function overlaps all that follow.
Bytes elfOverlappingFunctions(uint32_t count);
// The same code, with every symbol naming one string of 16 * `count` bytes that has no terminator.
Bytes elfSharedLongName(uint32_t count);
// One function with a switch of `count` cases through a jump table in read-only data.
Bytes elfJumpTable(uint32_t count);

}  // namespace orvane::hostile
