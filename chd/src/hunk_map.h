// The hunk maps of every container version behind one lookup: where each hunk's data lives and how it is checked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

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

// One loaded map. Not thread-safe: lookups may move internal cursors.
class HunkMap {
public:
    virtual ~HunkMap() = default;
    // The record of `hunk` (below the hunk count) with references to earlier hunks resolved; false when the map
    // cannot be read there, a version 5 self reference to another self reference among it. Each lookup costs a
    // bounded number of steps whatever the file says.
    virtual bool find(uint64_t hunk, HunkRecord& record) = 0;
};

// Version 3/4: 16-byte entries followed by the end cookie, expanded at load. `hasCodec` tells whether the header
// names a codec.
Error loadLegacyMap(const FileReader& file, const MapGeometry& geometry, bool hasCodec, std::unique_ptr<HunkMap>& map);
// Version 5 without compression: one 32-bit block number per hunk, read from the file at each lookup.
Error loadUncompressedMap(const FileReader& file, const MapGeometry& geometry, std::unique_ptr<HunkMap>& map);
// Version 5 with compression: the Huffman-coded map, checked whole (with its CRC-16) at load and then decoded on
// demand from the file, so memory stays small however many hunks there are. `slotUsed` tells which codec slots
// are set. `file` must outlive the map.
Error loadCompressedMap(const FileReader& file, const MapGeometry& geometry, const std::array<bool, 4>& slotUsed,
                        std::unique_ptr<HunkMap>& map);

}  // namespace orvane::chd::detail
