// ZSO images: an ISO split into fixed-size blocks, each stored plain or as a raw LZ4 block, found through an index.
#pragma once

#include <tessrin/disc/block_source.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessrin::disc::detail {

// Why a ZSO image does not open, beyond the disc library's cannotOpen.
enum class ZsoFailure : uint8_t {
    notZso,         // 2 "This file is not a ZSO disc image."
    headerInvalid,  // 5 "The ZSO file header is invalid."
    indexDamaged,   // 5 "The ZSO index is damaged or incomplete."
};

tessrin::disc::Result resultOf(ZsoFailure failure);

// Holds one decoded block; sectors read in ascending order decode each block once. Made complete by open only.
// One thread at a time: reading changes the block cache.
class ZsoSource final : public tessrin::disc::detail::BlockSource {
public:
    // Null when the file cannot be opened or its header or index is unusable, with `result` saying which.
    static std::unique_ptr<ZsoSource> open(const std::string& path, tessrin::disc::Result& result);

    ~ZsoSource() override;
    ZsoSource(const ZsoSource&) = delete;
    ZsoSource& operator=(const ZsoSource&) = delete;

private:
    ZsoSource(int file, const tessrin::disc::detail::BlockLayout& layout, uint8_t alignShift,
              std::vector<uint32_t> index);

    // False for any block whose index entries are out of order, whose stored form is oversized, truncated or
    // short, or whose LZ4 data does not decode to exactly one block.
    bool loadBlock(uint64_t number, std::span<uint8_t> block) override;
    // Decodes `compressed_` into `block`; the number of bytes decoded, negative for a corrupt stream.
    int decode(std::span<uint8_t> block) const;

    int file_;
    uint8_t alignShift_;
    std::vector<uint32_t> index_;
    std::vector<uint8_t> compressed_;
};

}  // namespace tessrin::disc::detail
