// CHD images as sector sources: the first data track of a CD image, or the whole of a DVD image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orvane/chd/chd.h"
#include "tessrin/disc/block_source.h"
#include "tessrin/disc/disc.h"

namespace tessrin::disc::detail {

// 2048-byte user-data sectors out of the units of a CHD file, one decompressed hunk cached. Made complete by
// openChd only. One thread at a time: readSector changes the hunk cache.
class ChdSource final : public BlockSource {
private:
    ChdSource(std::unique_ptr<orvane::chd::Image> chd, const BlockLayout& layout);
    bool loadBlock(uint64_t number, std::span<uint8_t> block) override;

    friend std::unique_ptr<SectorSource> openChd(const std::string& path, Result& result);
    friend void confirmDataOffset(ChdSource& source);

    std::unique_ptr<orvane::chd::Image> chd_;
};

}  // namespace tessrin::disc::detail
