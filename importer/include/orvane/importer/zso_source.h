// ZSO images: an ISO split into fixed-size blocks, each stored plain or as a raw LZ4 block, found through an index.
#pragma once

#include <tessrin/disc/sector_source.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace orvane::importer {

// Holds one decoded block; sectors read in ascending order decode each block once. One thread at a time:
// readSector changes the block cache.
class ZsoSource final : public tessrin::disc::detail::SectorSource {
public:
    // Null when the file cannot be opened or its header or index is unusable.
    static std::unique_ptr<ZsoSource> open(const std::string& path);

    uint32_t sectorCount() const override { return count; }

    // False for a sector past the end, and for any sector of a block whose index entries are out of order, whose
    // stored form is oversized, truncated or short, or whose LZ4 data does not decode to exactly one block.
    bool readSector(uint32_t lba, uint8_t* out) override;

private:
    ZsoSource() = default;
    bool loadBlock(uint64_t number);
    // Decodes `compressed` into `block`; the number of bytes decoded, negative for a corrupt stream.
    int decode();

    std::ifstream stream;
    uint32_t blockSize = 0;
    uint32_t count = 0;
    uint8_t alignShift = 0;
    std::vector<uint32_t> index;
    std::vector<uint8_t> block;
    std::vector<uint8_t> compressed;
    int64_t cachedBlock = -1;
};

}  // namespace orvane::importer
