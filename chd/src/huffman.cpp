// Canonical Huffman tables of CHD: stored code lengths, code assignment and a direct lookup table.
#include "huffman.h"

#include <algorithm>
#include <array>

namespace orvane::chd::detail {

// Turns stored code lengths into a direct lookup table, from which decode() gets a symbol with a
// single peek. Either read method fills lengths_ from its stored form and then has buildCodes()
// assign the codes and fill lookup_, so one of them must succeed before decode() is used. The
// Huffman-coded form is itself read through a second, smaller decoder of the same class.
HuffmanDecoder::HuffmanDecoder(uint32_t symbolCount, unsigned maxBits)
    : symbolCount_(symbolCount), maxBits_(maxBits), lengths_(symbolCount) {}

bool HuffmanDecoder::readRleTable(BitReader& bits) {
    // The field must be able to hold maxBits_ itself: with maxBits_ 8, three bits would stop at 7,
    // so four are read.
    const unsigned width = maxBits_ >= 16 ? 5 : maxBits_ >= 8 ? 4 : 3;
    uint32_t symbol = 0;
    while (symbol < symbolCount_) {
        const uint32_t value = bits.read(width);
        // The value 1 is the escape for a run, so a real length of 1 is written as two fields of
        // 1.
        if (value != 1) {
            lengths_[symbol++] = uint8_t(value);
            continue;
        }
        const uint32_t repeated = bits.read(width);
        if (repeated == 1) {
            lengths_[symbol++] = 1;
            continue;
        }
        // With 4-bit fields, 1, 5, 2 gives the length 5 to 2 + 3 = 5 symbols.
        const uint32_t count = bits.read(width) + 3;
        if (count > symbolCount_ - symbol) return false;
        std::fill_n(lengths_.begin() + symbol, count, uint8_t(repeated));
        symbol += count;
    }
    return !bits.overrun() && buildCodes();
}

bool HuffmanDecoder::readHuffmanCodedTable(BitReader& bits) {
    // The auxiliary table: 24 symbols, codes up to 6 bits, lengths in 3-bit fields.
    HuffmanDecoder small(24, 6);
    small.lengths_[0] = uint8_t(bits.read(3));
    const uint32_t start = bits.read(3) + 1;
    for (uint32_t symbol = 1; symbol < 24; ++symbol) {
        // Symbols skipped here keep length 0, which means no code: a start field of 2 gives start
        // 3 and leaves symbols 1 and 2 unused.
        if (symbol < start) continue;
        const uint32_t length = bits.read(3);
        if (length == 7) break;
        small.lengths_[symbol] = uint8_t(length);
    }
    if (bits.overrun() || !small.buildCodes()) return false;

    unsigned rleBits = 0;
    // The width of the long-run field is the bit count of symbolCount_ - 9: 256 symbols give 247,
    // which takes 8 bits.
    for (uint32_t rest = symbolCount_ - 9; rest != 0; rest >>= 1) ++rleBits;
    uint8_t last = 0;
    uint32_t symbol = 0;
    while (symbol < symbolCount_) {
        uint32_t code = 0;
        if (!small.decode(bits, code) || bits.overrun()) return false;
        if (code != 0) {
            last = uint8_t(code - 1);
            lengths_[symbol++] = last;
            continue;
        }
        // Code 0 repeats the last length 2 to 8 times; a sum of 9 means a further field is added
        // to it. A run past the alphabet is cut off here, while readRleTable() rejects it.
        uint32_t count = bits.read(3) + 2;
        if (count == 9) count += bits.read(rleBits);
        count = std::min(count, symbolCount_ - symbol);
        std::fill_n(lengths_.begin() + symbol, count, last);
        symbol += count;
    }
    return !bits.overrun() && buildCodes();
}

bool HuffmanDecoder::buildCodes() {
    std::array<uint32_t, 33> count{};
    unsigned longest = 0;
    for (const uint8_t length : lengths_) {
        if (length > maxBits_) return false;
        ++count[length];
        longest = std::max<unsigned>(longest, length);
    }
    std::array<uint32_t, 33> first{};
    uint32_t next = 0;
    for (unsigned length = 32; length >= 1; --length) {
        first[length] = next;
        const uint32_t total = next + count[length];
        // Codes of one length pair up under prefixes one bit shorter, so an odd total would leave
        // a prefix half used. Lengths 1, 2, 2 give the codes 00 and 01 at length 2, then next = 1
        // and the code 1 at length 1.
        if (length > 1 && (total & 1) != 0) return false;
        next = total / 2;
    }

    tableBits_ = std::max(longest, 1u);
    lookup_.assign(size_t(1) << tableBits_, kNoCode);
    for (uint32_t symbol = 0; symbol < symbolCount_; ++symbol) {
        const unsigned length = lengths_[symbol];
        if (length == 0) continue;
        const uint32_t code = first[length]++;
        const unsigned shift = tableBits_ - length;
        const size_t begin = size_t(code) << shift;
        const size_t end = size_t(code + 1) << shift;
        // Catches too many codes, which the parity test does not see at length 1: three codes of
        // length 1 would need entry 2 of a table of two.
        if (end > lookup_.size()) return false;
        // Every entry that starts with the code gets the symbol, whatever bits follow. The length
        // is at least 1, so even symbol 0 differs from kNoCode.
        std::fill(lookup_.begin() + begin, lookup_.begin() + end, symbol << 5 | length);
    }
    return true;
}

}  // namespace orvane::chd::detail
