// The CHD canonical Huffman decoder: code-length tables in both stored forms and symbol decoding.
#pragma once

#include <cstdint>
#include <vector>

#include "bits.h"

namespace orvane::chd::detail {

class HuffmanDecoder {
public:
    // An alphabet of `symbolCount` symbols whose codes are at most `maxBits` (<= 16) long.
    HuffmanDecoder(uint32_t symbolCount, unsigned maxBits);

    // Reads the code lengths stored as a run-length list of fixed-width fields (the map's form). False on a
    // malformed table.
    bool readRleTable(BitReader& bits);
    // Reads the code lengths stored Huffman-coded through a small auxiliary table (the huff codec's form).
    bool readHuffmanCodedTable(BitReader& bits);

    // Decodes one symbol; false when the bits match no code.
    bool decode(BitReader& bits, uint32_t& symbol) const {
        const uint32_t entry = lookup_[bits.peek(tableBits_)];
        if (entry == kNoCode) return false;
        symbol = entry >> 5;
        bits.skip(entry & 31);
        return true;
    }

private:
    static constexpr uint32_t kNoCode = 0;
    // Assigns canonical codes (longest codes numbered first) and fills the lookup table.
    bool buildCodes();

    uint32_t symbolCount_;
    unsigned maxBits_;
    unsigned tableBits_ = 0;
    std::vector<uint8_t> lengths_;
    std::vector<uint32_t> lookup_;  // symbol << 5 | length, indexed by the next tableBits_ bits
};

}  // namespace orvane::chd::detail
