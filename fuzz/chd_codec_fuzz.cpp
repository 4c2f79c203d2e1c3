// Fuzz target: each CHD codec fed from memory. The first byte picks the codec, the next two the hunk size (whole
// CD frames for the CD codecs), and the rest is one hunk's payload.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "bits.h"
#include "cd_codecs.h"
#include "codec.h"

namespace {

using namespace orvane::chd::detail;

constexpr std::array<uint32_t, 9> kCodecs = {kCodecZlib,   kCodecLzma,   kCodecHuff,   kCodecFlac,  kCodecZstd,
                                             kCodecCdZlib, kCodecCdLzma, kCodecCdZstd, kCodecCdFlac};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // u8 codec | u16 hunk size: bytes (1 to 65536), or CD frames (1 to 8) for the CD codecs | payload
    if (size < 3) return 0;
    const std::span<const uint8_t> bytes(data, size);
    const uint32_t tag = kCodecs[bytes[0] % kCodecs.size()];
    const bool cd = bytes[0] % kCodecs.size() >= 5;
    const uint32_t sizeField = readU16(bytes, 1);
    const uint32_t hunkBytes = cd ? (sizeField % 8 + 1) * kCdFrameBytes : sizeField + 1;
    auto codec = makeDecompressor(tag, hunkBytes);
    if (codec == nullptr) return 0;
    std::vector<uint8_t> hunk(hunkBytes);
    codec->decompress(bytes.subspan(3), hunk);
    return 0;
}
