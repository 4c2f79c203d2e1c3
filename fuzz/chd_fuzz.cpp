// Fuzz target: a CHD file opened by the reader (header, track metadata, every hunk) and by the disc library's
// CHD source (every sector).
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "chd_source.h"
#include "orvane/chd/chd.h"

namespace {

// Keeps one input from spending more than this decompressing (huge hunks or hunk counts).
constexpr uint64_t kOutputBudget = 64u << 20;

const std::string& scratchPath() {
    static const std::string path = "/dev/shm/orvane-chd-fuzz-" + std::to_string(getpid()) + ".chd";
    return path;
}

bool writeInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void readWithReader() {
    std::unique_ptr<orvane::chd::Image> image;
    if (orvane::chd::Image::open(scratchPath(), image) != orvane::chd::Error::none) return;
    std::array<uint8_t, 256> text{};
    uint32_t length = 0;
    for (const uint32_t tag : {orvane::chd::makeTag("CHT2"), orvane::chd::makeTag("CHTR"),
                               orvane::chd::makeTag("GDDD"), orvane::chd::makeTag("DVD ")}) {
        for (uint32_t index = 0; index < 4; ++index) image->readMetadata(tag, index, text, length);
    }
    const auto& header = image->header();
    std::vector<uint8_t> hunk(header.hunkBytes);
    uint64_t produced = 0;
    for (uint64_t h = 0; h < header.hunkCount && produced < kOutputBudget; ++h, produced += header.hunkBytes)
        image->readHunk(h, hunk);
}

void readWithSource() {
    tessrin::disc::Result result;
    const auto source = tessrin::disc::detail::openChd(scratchPath(), result);
    if (source == nullptr) return;
    std::array<uint8_t, tessrin::disc::detail::kSectorBytes> sector{};
    const uint64_t limit = kOutputBudget / tessrin::disc::detail::kSectorBytes;
    // Like the importer, stop at the first sector that cannot be read.
    for (uint32_t lba = 0; lba < source->sectorCount() && lba < limit; ++lba) {
        if (!source->readSector(lba, sector.data())) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeInput(data, size)) return 0;
    readWithReader();
    readWithSource();
    return 0;
}
