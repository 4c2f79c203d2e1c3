// Sectors stored in fixed-size blocks that are loaded whole (read, decompressed): CHD hunks and ZSO blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tessrin/disc/sector_source.h"

namespace tessrin::disc::detail {

// Where the sectors lie in the blocks: blocks of `blockBytes` hold units of `unitBytes` (a CD frame, a 2048-byte
// sector) back to back; disc sector n is unit `firstUnit` + n, its user data `dataOffset` bytes into the unit.
struct BlockLayout {
    uint32_t blockBytes = 0;  // a non-zero multiple of unitBytes
    uint32_t unitBytes = 0;   // at least dataOffset + 2048
    uint32_t dataOffset = 0;
    uint32_t firstUnit = 0;
    uint32_t count = 0;       // readable sectors
};

// Keeps the last block loaded, so sectors read in ascending order load each block once. A block that fails to load
// leaves nothing cached, so stale data is never handed out. One thread at a time: reading changes the cache.
class BlockSource : public SectorSource {
public:
    uint32_t sectorCount() const final { return layout_.count; }
    bool readSector(uint32_t lba, uint8_t* out) final;

    const BlockLayout& layout() const { return layout_; }
    // The number of the block in the cache; kNoBlock when there is none.
    uint64_t cachedBlock() const { return cachedBlock_; }
    static constexpr uint64_t kNoBlock = ~uint64_t{0};

protected:
    explicit BlockSource(const BlockLayout& layout);

    // For a maker that confirms the user data's place by reading before it hands the source out.
    void setDataOffset(uint32_t dataOffset) { layout_.dataOffset = dataOffset; }

    // Fills `block` (blockBytes bytes) with block `number`; false when it cannot be loaded.
    virtual bool loadBlock(uint64_t number, std::span<uint8_t> block) = 0;

private:
    BlockLayout layout_;
    std::vector<uint8_t> block_;
    uint64_t cachedBlock_ = kNoBlock;
};

}  // namespace tessrin::disc::detail
