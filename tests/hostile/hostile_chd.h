// CHD files shaped to make a reader slow, for the tests, the hostile-input bench and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace orvane::hostile {

struct ChdFile {
    std::vector<uint8_t> bytes;
    uint64_t mapOffset = 0;  // where the compressed map's header starts
    uint32_t hunkBytes = 0;
    uint32_t hunkCount = 0;
};

// The bytes every hunk of selfChainChd holds when read as chdman would (each reference resolved to hunk 0).
std::vector<uint8_t> selfChainHunk(uint32_t hunkBytes);

// A version 5 DVD image (one "DVD " metadata entry, 2048-byte units, zlib named as its codec) of `hunks` hunks
// whose compressed map chains self references: hunk 0 stored raw, hunk 1 a reference to hunk 0, every later hunk
// "the hunk after the last one referenced", so hunk n names hunk n - 1. The map's CRC is right, so only the
// chain itself is wrong with it. With `runs` the repeated code is written as runs of up to 274 hunks, as chdman
// would; without, once per hunk, so the map grows with the hunk count.
ChdFile selfChainChd(uint32_t hunks, uint32_t hunkBytes, bool runs = true);

}  // namespace orvane::hostile
