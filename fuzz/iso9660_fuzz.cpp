// Fuzz target: the importer's ISO9660 reading over an in-memory image: volume check, whole-tree walk, root lookups
// and the extent of every listed file.
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "orvane/importer/iso9660.h"

namespace {

// Keeps one input from spending its time on huge extents; the reader checks bounds before reading.
constexpr uint64_t kExtentBudget = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane_fuzz::MemorySource source(data, size);
    const auto root = orvane::importer::checkVolume(source);
    if (!root) return 0;
    std::vector<orvane::importer::File> files;
    if (!orvane::importer::walk(source, root->lba, root->size, "", 0, files)) return 0;
    orvane::importer::findFile(files, "SYSTEM.CNF");
    orvane::importer::findFile(files, "SLUS_298.76");
    std::vector<uint8_t> extent;
    uint64_t read = 0;
    for (const auto& file : files) {
        if (read + file.size > kExtentBudget) break;
        read += file.size;
        for (const auto& part : orvane::importer::extentsOf(file)) {
            orvane::importer::readExtent(source, part.lba, part.size, extent);
        }
    }
    return 0;
}
