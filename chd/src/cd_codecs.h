// CD-ROM frame codecs (cdzl, cdlz, cdzs, cdfl) and the sync and P/Q parity regeneration they rely on.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "codec.h"

namespace orvane::chd::detail {

inline constexpr uint32_t kCdFrameBytes = 2448;
inline constexpr uint32_t kCdSectorBytes = 2352;
inline constexpr uint32_t kCdSubcodeBytes = 96;

// The CD codec named by `tag` for hunks of `hunkBytes` bytes, or null when the tag is not a CD codec or the hunk
// is not a whole number of frames.
std::unique_ptr<Decompressor> makeCdDecompressor(uint32_t tag, uint32_t hunkBytes);

// Writes the 12-byte sync pattern and the P and Q parity (bytes 0x81C to 0x92F) of a raw 2352-byte sector from
// its header and data. The EDC is left as it is.
void writeSyncAndParity(std::span<uint8_t, kCdSectorBytes> sector);

}  // namespace orvane::chd::detail
