// Fuzz target: a cue sheet opened by the disc library beside small track files of each stored sector size, and
// every sector of the track it chose read.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "tessrin/disc/disc.h"

namespace {

// Track files the sheets can name: 20 sectors stored as 2048, 2336 and 2352 bytes, and an empty one.
void writeTrackFiles() {
    static bool written = false;
    if (written) return;
    written = true;
    for (const auto& [name, stride] : {std::pair{"track.iso", 2048u}, std::pair{"track.bin", 2352u},
                                      std::pair{"track2336.bin", 2336u}, std::pair{"empty.bin", 0u}}) {
        std::vector<uint8_t> bytes(size_t{stride} * 20);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 2352);
        orvane_fuzz::writeFile(orvane_fuzz::scratchFolder() + "/" + name, bytes.data(), bytes.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeTrackFiles();
    const std::string sheet = orvane_fuzz::scratchFolder() + "/sheet.cue";
    if (!orvane_fuzz::writeFile(sheet, data, size)) return 0;
    tessrin::disc::Result result;
    const auto source = tessrin::disc::detail::openCue(sheet, result);
    if (source == nullptr) {
        if (result.code == 0 || result.message.empty()) __builtin_trap();
        return 0;
    }
    std::array<uint8_t, tessrin::disc::detail::kSectorBytes> sector{};
    for (uint32_t lba = 0; lba <= source->sectorCount() && lba < 64; ++lba) source->readSector(lba, sector.data());
    return 0;
}
