// Fuzz target: a ZSO image opened through the importer's ZSO source and through the importer's format choice,
// then read sector by sector.
#include <array>
#include <cstdint>

#include "fuzz_input.h"
#include "tessrin/disc/open_source.h"
#include "tessrin/disc/zso_source.h"

namespace {

constexpr uint64_t kOutputBudget = 64u << 20;

void readEverySector(tessrin::disc::detail::SectorSource& source) {
    std::array<uint8_t, tessrin::disc::detail::kSectorBytes> sector{};
    const uint64_t limit = kOutputBudget / sector.size();
    for (uint32_t lba = 0; lba < source.sectorCount() && lba < limit; ++lba) source.readSector(lba, sector.data());
    // Reading backwards and past the end exercises the block cache and the range check.
    for (uint32_t lba = source.sectorCount(); lba > 0 && source.sectorCount() - lba < 4; --lba)
        source.readSector(lba, sector.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = orvane_fuzz::scratchFolder() + "/image.zso";
    if (!orvane_fuzz::writeFile(path, data, size)) return 0;
    tessrin::disc::Result result;
    if (auto source = tessrin::disc::detail::ZsoSource::open(path, result)) readEverySector(*source);
    // The same bytes without an extension go through the choice by first bytes.
    const std::string plain = orvane_fuzz::scratchFolder() + "/image";
    if (orvane_fuzz::writeFile(plain, data, size)) {
        if (auto source = tessrin::disc::detail::openSource(plain, result)) readEverySector(*source);
    }
    return 0;
}
