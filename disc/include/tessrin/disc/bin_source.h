// Sectors stored one after another in a file: plain ISO images, bare BIN files and cue-sheet tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tessrin/disc/sector_source.h"

namespace tessrin::disc::detail {

// Reads with positioned reads (no shared file position), so a source never depends on where a previous read ended.
class BinSource final : public SectorSource {
public:
    // Opens `path` whose stored sectors are `sectorStride` bytes long with the user data at `userDataOffset` in
    // each. Disc sector 0 is stored sector `first`; the source ends at stored sector `endSector` (exclusive),
    // or at the end of the file when `endSector` is 0 or lies beyond it. Null on failure, with `result`:
    //   1 "The disc image cannot be opened."
    //   5 "The disc image cannot be read." (no size, not a regular file, or a stride of 0)
    //   5 "The disc image is empty or the cue sheet does not match it."
    static std::unique_ptr<BinSource> open(const std::string& path, uint32_t sectorStride, uint32_t userDataOffset,
                                           uint64_t first, uint64_t endSector, Result& result);

    BinSource(const BinSource&) = delete;
    BinSource& operator=(const BinSource&) = delete;
    ~BinSource() override;

    uint32_t sectorCount() const override { return count_; }
    bool readSector(uint32_t lba, uint8_t* out) override;
    bool readSectors(uint32_t lba, uint32_t runLength, uint8_t* out) override;

private:
    BinSource(int file, uint32_t stride, uint32_t dataOffset, uint64_t firstSector, uint32_t count);
    uint64_t storedOffset(uint32_t lba) const;

    const int file_;
    const uint32_t stride_;
    const uint32_t dataOffset_;
    const uint64_t firstSector_;
    const uint32_t count_;
};

}  // namespace tessrin::disc::detail
