// CHD images as sector sources: the first data track of a CD image, or the whole of a DVD image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/chd/chd.h"
#include "tessrin/disc/disc.h"

namespace tessrin::disc::detail {

// 2048-byte user-data sectors out of the units of a CHD file, one decompressed hunk cached.
// One thread at a time: readSector changes the hunk cache.
class ChdSource final : public SectorSource {
public:
    static constexpr uint64_t kNoHunk = ~uint64_t(0);

    uint32_t sectorCount() const override { return count; }
    bool readSector(uint32_t lba, uint8_t* out) override;

    std::unique_ptr<orvane::chd::Image> chd;
    uint32_t hunkBytes = 0;
    uint32_t unitBytes = 0;
    uint32_t dataOffset = 0;  // of the user data inside a unit
    uint32_t startFrame = 0;  // unit of disc sector 0
    uint32_t count = 0;
    std::vector<uint8_t> hunk;
    uint64_t cachedHunk = kNoHunk;

    // Where the user data of sector `lba` lies; false when its hunk cannot be read.
    const uint8_t* sectorData(uint32_t lba);
};

}  // namespace tessrin::disc::detail
