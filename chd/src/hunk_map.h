// Loading the hunk maps of every container version into one expanded record per hunk.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "file_reader.h"
#include "orvane/chd/chd.h"

namespace orvane::chd::detail {

enum class HunkKind : uint8_t {
    codec,    // `length` payload bytes at `offset`, decoded by codec slot `codec`
    raw,      // hunkBytes stored bytes at `offset`
    mini,     // the 8 bytes of `offset` (big-endian) repeated
    zero,     // not stored, all zeros
    parent,   // data of the parent image, which this reader never has
    invalid,  // an entry type no reader can decode
};

enum class HunkCheck : uint8_t { none, crc16, crc32 };

struct HunkRecord {
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t crc = 0;
    HunkKind kind = HunkKind::invalid;
    uint8_t codec = 0;
    HunkCheck check = HunkCheck::none;
};

struct MapGeometry {
    uint64_t offset = 0;  // where the map starts in the file
    uint32_t hunkCount = 0;
    uint32_t hunkBytes = 0;
    uint32_t unitBytes = 0;
};

// Version 3/4: 16-byte entries followed by the end cookie. `hasCodec` tells whether the header names a codec.
Error loadLegacyMap(const FileReader& file, const MapGeometry& geometry, bool hasCodec,
                    std::vector<HunkRecord>& records);
// Version 5 without compression: one 32-bit block number per hunk.
Error loadUncompressedMap(const FileReader& file, const MapGeometry& geometry, std::vector<HunkRecord>& records);
// Version 5 with compression: the Huffman-coded map with its CRC-16. `slotUsed` tells which codec slots are set.
Error loadCompressedMap(const FileReader& file, const MapGeometry& geometry, const std::array<bool, 4>& slotUsed,
                        std::vector<HunkRecord>& records);

// The largest hunk count a compressed map of `bitstreamBytes` bytes can describe (runs cover at most 274 hunks
// per three symbols of at least one bit).
inline uint64_t maxHunksOfCompressedMap(uint64_t bitstreamBytes) { return bitstreamBytes * 8 * 92 + 1; }

}  // namespace orvane::chd::detail
