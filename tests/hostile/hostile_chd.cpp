// The self-reference chain: a compressed map written bit by bit as chdman lays one out.
#include "hostile_chd.h"

#include <algorithm>
#include <string_view>

#include "crc16.h"
#include "orvane/chd/chd.h"

namespace orvane::hostile {
namespace {

using chd::detail::crc16;

constexpr uint32_t kUnitBytes = 2048;
constexpr uint64_t kHeaderBytes = 124;

// Map codes of version 5 that the chain uses.
constexpr uint32_t kCodeRaw = 4;
constexpr uint32_t kCodeSelf = 5;
constexpr uint32_t kCodeRunLarge = 8;
constexpr uint32_t kCodeSelfNext = 10;
constexpr uint32_t kLongestRun = 274;
constexpr uint32_t kShortestLargeRun = 19;

// Most significant bit first, as the map is read.
class BitWriter {
public:
    void put(uint64_t value, unsigned bits) {
        for (unsigned bit = bits; bit-- > 0;) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> bit & 1) != 0) bytes_.back() |= uint8_t(0x80 >> used_ % 8);
            ++used_;
        }
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t used_ = 0;
};

void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

void appendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, unsigned width) {
    bytes.resize(bytes.size() + width);
    putBigEndian(bytes, bytes.size() - width, value, width);
}

// The 12-byte record of one hunk that the map CRC covers: type | u24 length | u48 offset | u16 hunk CRC.
uint16_t crcOfRecord(uint16_t crc, uint8_t type, uint32_t length, uint64_t offset, uint16_t hunkCrc) {
    std::vector<uint8_t> record(12);
    record[0] = type;
    putBigEndian(record, 1, length, 3);
    putBigEndian(record, 4, offset, 6);
    putBigEndian(record, 10, hunkCrc, 2);
    return crc16(record, crc);
}

}  // namespace

std::vector<uint8_t> selfChainHunk(uint32_t hunkBytes) {
    std::vector<uint8_t> hunk(hunkBytes);
    for (uint32_t i = 0; i < hunkBytes; ++i) hunk[i] = uint8_t(i * 7 + i / 251);
    return hunk;
}

ChdFile selfChainChd(uint32_t hunks, uint32_t hunkBytes, bool runs) {
    ChdFile chd{{}, 0, hunkBytes, hunks};
    std::vector<uint8_t>& file = chd.bytes;
    file.resize(kHeaderBytes);
    // "MComprHD" | u32 header length | u32 version | compressors u32 x4 @16 | logical bytes @32 | map @40 |
    // metadata @48 | hunk bytes @56 | unit bytes @60 | SHA-1s @64, @84, parent @104 (zero: no parent)
    const std::string_view magic = "MComprHD";
    std::copy(magic.begin(), magic.end(), file.begin());
    putBigEndian(file, 8, kHeaderBytes, 4);
    putBigEndian(file, 12, 5, 4);
    putBigEndian(file, 16, chd::makeTag("zlib"), 4);
    putBigEndian(file, 32, uint64_t(hunks) * hunkBytes, 8);
    putBigEndian(file, 48, kHeaderBytes, 8);
    putBigEndian(file, 56, hunkBytes, 4);
    putBigEndian(file, 60, kUnitBytes, 4);

    // u32 tag | u8 flags | u24 length | u64 next | data
    const std::string_view dvd = "DVD ";
    file.insert(file.end(), dvd.begin(), dvd.end());
    appendBigEndian(file, uint64_t{1} << 24, 4);
    appendBigEndian(file, 0, 8);

    const uint64_t firstOffset = file.size();
    const std::vector<uint8_t> hunk = selfChainHunk(hunkBytes);
    const uint16_t hunkCrc = crc16(hunk);
    file.insert(file.end(), hunk.begin(), hunk.end());

    // Every one of the 16 symbols gets a 4-bit code, so a symbol's code is its own value: escape, length 4,
    // repeated 13 + 3 times.
    BitWriter bits;
    bits.put(1, 4);
    bits.put(4, 4);
    bits.put(13, 4);
    bits.put(kCodeRaw, 4);
    if (hunks > 1) bits.put(kCodeSelf, 4);
    if (hunks > 2) bits.put(kCodeSelfNext, 4);
    for (uint32_t left = hunks > 3 ? hunks - 3 : 0; left > 0;) {
        if (!runs || left < kShortestLargeRun) {
            bits.put(kCodeSelfNext, 4);
            --left;
            continue;
        }
        const uint32_t run = std::min(left, kLongestRun) - kShortestLargeRun;
        bits.put(kCodeRunLarge, 4);
        bits.put(run >> 4, 4);
        bits.put(run & 15, 4);
        left -= run + kShortestLargeRun;
    }
    // The fields: the raw hunk's CRC, then hunk 1's target (self bits 8); the rest need none.
    bits.put(hunkCrc, 16);
    uint16_t mapCrc = crcOfRecord(0xFFFF, uint8_t(kCodeRaw), hunkBytes, firstOffset, hunkCrc);
    if (hunks > 1) bits.put(0, 8);
    for (uint32_t at = 1; at < hunks; ++at) mapCrc = crcOfRecord(mapCrc, uint8_t(kCodeSelf), 0, at - 1, 0);

    // u32 bit-stream length | u48 first payload offset | u16 map CRC | u8 length bits | u8 self bits |
    // u8 parent bits | u8 reserved
    chd.mapOffset = file.size();
    putBigEndian(file, 40, chd.mapOffset, 8);
    appendBigEndian(file, bits.bytes().size(), 4);
    appendBigEndian(file, firstOffset, 6);
    appendBigEndian(file, mapCrc, 2);
    file.insert(file.end(), {0, 8, 0, 0});
    file.insert(file.end(), bits.bytes().begin(), bits.bytes().end());
    return chd;
}

}  // namespace orvane::hostile
