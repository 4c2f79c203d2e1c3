// Block-stored sectors: the sector's block loaded into the one-block cache, its user data copied out.
#include "tessrin/disc/block_source.h"

#include <cstring>

namespace tessrin::disc::detail {

BlockSource::BlockSource(const BlockLayout& layout) : layout_(layout), block_(layout.blockBytes) {}

bool BlockSource::readSector(uint32_t lba, uint8_t* out) {
    if (lba >= layout_.count) return false;
    const uint64_t unitsPerBlock = layout_.blockBytes / layout_.unitBytes;
    const uint64_t unit = uint64_t{layout_.firstUnit} + lba;
    const uint64_t number = unit / unitsPerBlock;
    if (number != cachedBlock_) {
        cachedBlock_ = kNoBlock;
        if (!loadBlock(number, block_)) return false;
        cachedBlock_ = number;
    }
    std::memcpy(out, block_.data() + (unit - number * unitsPerBlock) * layout_.unitBytes + layout_.dataOffset,
                kSectorBytes);
    return true;
}

}  // namespace tessrin::disc::detail
