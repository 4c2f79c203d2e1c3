// Sectors stored one after another in a file: plain ISO images, bare BIN files and cue-sheet tracks.
#pragma once

#include <cstdint>
#include <string>

#include "tessrin/disc/sector_source.h"

namespace tessrin::disc::detail {

// Reads with positioned reads (no shared file position), so a source never depends on where a previous read ended.
class BinSource final : public SectorSource {
public:
    BinSource() = default;
    BinSource(const BinSource&) = delete;
    BinSource& operator=(const BinSource&) = delete;
    ~BinSource() override;

    // Opens `path` whose stored sectors are `sectorStride` bytes long with the user data at `userDataOffset` in
    // each. Disc sector 0 is stored sector `first`; the source ends at stored sector `endSector` (exclusive),
    // or at the end of the file when `endSector` is 0 or lies beyond it.
    //   1 "The disc image cannot be opened."
    //   5 "The disc image cannot be read." (no size, or a stride of 0)
    //   5 "The disc image is empty or the cue sheet does not match it."
    Result open(const std::string& path, uint32_t sectorStride, uint32_t userDataOffset, uint64_t first,
                uint64_t endSector);

    uint32_t sectorCount() const override { return count; }
    bool readSector(uint32_t lba, uint8_t* out) override;
    bool readSectors(uint32_t lba, uint32_t runLength, uint8_t* out) override;

private:
    uint64_t storedOffset(uint32_t lba) const;

    int file = -1;
    uint32_t stride = kSectorBytes;
    uint32_t dataOffset = 0;
    uint32_t count = 0;
    uint64_t firstSector = 0;
};

}  // namespace tessrin::disc::detail
