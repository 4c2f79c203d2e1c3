// Fuzz target: the CHD hunk maps read from memory. The first 14 bytes choose the map's form and geometry, the rest
// is the file the map sits in; every hunk of a map that loads is looked up.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "bits.h"
#include "hunk_map.h"

namespace {

using namespace orvane::chd::detail;

constexpr uint32_t kMaxHunks = 1 << 16;  // keeps one input's decoding quick

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // u8 form | u8 codec slots | u32 map offset | u32 hunk count (taken modulo 65536) | u16 hunk bytes |
    // u16 unit bytes
    constexpr size_t kPrefix = 14;
    if (size < kPrefix) return 0;
    const std::span<const uint8_t> bytes(data, size);
    MapGeometry geometry{readU32(bytes, 2), readU32(bytes, 6) % kMaxHunks, readU16(bytes, 10), readU16(bytes, 12)};
    if (geometry.hunkBytes == 0 || geometry.unitBytes == 0) return 0;
    FileReader file;
    file.useMemory(bytes.subspan(kPrefix));
    std::unique_ptr<HunkMap> map;
    orvane::chd::Error error = orvane::chd::Error::none;
    switch (bytes[0] % 3) {
        case 0: error = loadLegacyMap(file, geometry, (bytes[1] & 1) != 0, map); break;
        case 1: error = loadUncompressedMap(file, geometry, map); break;
        default: {
            const std::array<bool, 4> slots{(bytes[1] & 1) != 0, (bytes[1] & 2) != 0, (bytes[1] & 4) != 0,
                                            (bytes[1] & 8) != 0};
            error = loadCompressedMap(file, geometry, slots, map);
            break;
        }
    }
    if (error != orvane::chd::Error::none) return 0;
    HunkRecord record;
    for (uint64_t hunk = 0; hunk < geometry.hunkCount; ++hunk) map->find(hunk, record);
    // And about 256 backwards, from the saved states rather than the sequential walk.
    const uint64_t step = geometry.hunkCount / 256 + 1;
    for (uint64_t hunk = geometry.hunkCount; hunk >= step;) map->find(hunk -= step, record);
    return 0;
}
