// Hunk maps: the 16-byte entries of versions 3 and 4, and the raw and Huffman-coded maps of version 5.
#include "hunk_map.h"

#include <cstring>

#include "bits.h"
#include "crc16.h"
#include "huffman.h"

namespace orvane::chd::detail {
namespace {

// A self reference becomes a copy of the (already resolved) earlier hunk's record; later or own hunks could loop.
bool resolveSelfReference(std::vector<HunkRecord>& records, uint64_t hunk, uint64_t target) {
    if (target >= hunk) return false;
    records[hunk] = records[target];
    return true;
}

// Entry types of the version 3/4 map (low nibble of the flags byte).
enum LegacyType : uint8_t {
    kLegacyCompressed = 1,
    kLegacyRaw = 2,
    kLegacyMini = 3,
    kLegacySelf = 4,
    kLegacyParent = 5,
};
constexpr uint8_t kLegacyNoCrc = 0x10;
constexpr char kEndCookie[16] = "EndOfListCookie";

// Map codes of version 5 (codes 0 to 3 name a codec slot).
enum MapCode : uint32_t {
    kCodeRaw = 4,
    kCodeSelf = 5,
    kCodeParent = 6,
    kCodeRunSmall = 7,
    kCodeRunLarge = 8,
    kCodeSelfSame = 9,
    kCodeSelfNext = 10,
    kCodeParentSelf = 11,
    kCodeParentSame = 12,
    kCodeParentNext = 13,
};

// Pass 1: one code per hunk, with runs that repeat the previous code.
bool readMapCodes(BitReader& bits, const HuffmanDecoder& decoder, std::vector<uint8_t>& codes) {
    uint32_t last = 0;
    uint32_t pending = 0;
    for (uint8_t& code : codes) {
        if (pending > 0) {
            code = uint8_t(last);
            --pending;
            continue;
        }
        if (bits.overrun()) return false;
        uint32_t symbol = 0;
        if (!decoder.decode(bits, symbol)) return false;
        if (symbol == kCodeRunSmall || symbol == kCodeRunLarge) {
            uint32_t high = 0;
            uint32_t low = 0;
            if (!decoder.decode(bits, high)) return false;
            if (symbol == kCodeRunSmall) {
                pending = 2 + high;
            } else {
                if (!decoder.decode(bits, low)) return false;
                pending = 2 + 16 + high * 16 + low;
            }
            code = uint8_t(last);
        } else {
            code = uint8_t(symbol);
            last = symbol;
        }
    }
    return !bits.overrun();
}

// The 12 bytes of one expanded record, as covered by the map CRC.
uint16_t crcOfRecord(uint16_t crc, uint8_t type, uint32_t length, uint64_t offset, uint16_t hunkCrc) {
    const uint8_t record[12] = {type,
                                uint8_t(length >> 16),
                                uint8_t(length >> 8),
                                uint8_t(length),
                                uint8_t(offset >> 40),
                                uint8_t(offset >> 32),
                                uint8_t(offset >> 24),
                                uint8_t(offset >> 16),
                                uint8_t(offset >> 8),
                                uint8_t(offset),
                                uint8_t(hunkCrc >> 8),
                                uint8_t(hunkCrc)};
    return crc16(record, crc);
}

}  // namespace

Error loadLegacyMap(const FileReader& file, const MapGeometry& geometry, bool hasCodec,
                    std::vector<HunkRecord>& records) {
    constexpr uint64_t kEntryBytes = 16;
    const uint64_t mapBytes = uint64_t(geometry.hunkCount) * kEntryBytes;
    if (!file.contains(geometry.offset, mapBytes + sizeof kEndCookie)) return Error::invalidFile;
    std::vector<uint8_t> map(size_t(mapBytes + sizeof kEndCookie));
    if (!file.readAt(geometry.offset, map)) return Error::readError;
    if (std::memcmp(map.data() + mapBytes, kEndCookie, sizeof kEndCookie) != 0) return Error::invalidFile;

    records.assign(geometry.hunkCount, {});
    const std::span<const uint8_t> bytes(map);
    for (uint64_t hunk = 0; hunk < geometry.hunkCount; ++hunk) {
        // u64 offset | u32 CRC-32 | u16 length bits 0-15 | u8 length bits 16-23 | u8 flags
        const size_t at = size_t(hunk * kEntryBytes);
        HunkRecord& record = records[hunk];
        record.offset = readU64(bytes, at);
        record.crc = readU32(bytes, at + 8);
        record.length = uint32_t(readU16(bytes, at + 12)) | uint32_t(bytes[at + 14]) << 16;
        const uint8_t flags = bytes[at + 15];
        record.check = (flags & kLegacyNoCrc) != 0 ? HunkCheck::none : HunkCheck::crc32;
        switch (flags & 0x0F) {
            case kLegacyCompressed: record.kind = hasCodec ? HunkKind::codec : HunkKind::invalid; break;
            case kLegacyRaw: record.kind = HunkKind::raw; break;
            case kLegacyMini: record.kind = HunkKind::mini; break;
            case kLegacySelf:
                if (!resolveSelfReference(records, hunk, record.offset)) return Error::invalidFile;
                break;
            case kLegacyParent: record.kind = HunkKind::parent; break;
            default: record.kind = HunkKind::invalid; break;
        }
    }
    return Error::none;
}

Error loadUncompressedMap(const FileReader& file, const MapGeometry& geometry, std::vector<HunkRecord>& records) {
    const uint64_t mapBytes = uint64_t(geometry.hunkCount) * 4;
    if (!file.contains(geometry.offset, mapBytes)) return Error::invalidFile;
    std::vector<uint8_t> map(static_cast<size_t>(mapBytes));
    if (!file.readAt(geometry.offset, map)) return Error::readError;
    records.assign(geometry.hunkCount, {});
    for (size_t hunk = 0; hunk < records.size(); ++hunk) {
        const uint32_t block = readU32(map, hunk * 4);
        HunkRecord& record = records[hunk];
        // Block 0 holds the header, so 0 marks a hunk that is not stored (all zeros without a parent).
        record.kind = block == 0 ? HunkKind::zero : HunkKind::raw;
        record.offset = uint64_t(block) * geometry.hunkBytes;
    }
    return Error::none;
}

Error loadCompressedMap(const FileReader& file, const MapGeometry& geometry, const std::array<bool, 4>& slotUsed,
                        std::vector<HunkRecord>& records) {
    // u32 bit-stream length | u48 first payload offset | u16 map CRC | u8 length bits | u8 self bits |
    // u8 parent bits | u8 reserved
    uint8_t head[16];
    if (!file.readAt(geometry.offset, head)) return Error::invalidFile;
    const uint32_t streamBytes = readU32(head, 0);
    uint64_t offset = readBigEndian(head, 4, 6);
    const uint16_t mapCrc = readU16(head, 10);
    const unsigned lengthBits = head[12];
    const unsigned selfBits = head[13];
    const unsigned parentBits = head[14];
    if (lengthBits > 32 || selfBits > 32 || parentBits > 32) return Error::invalidFile;
    if (!file.contains(geometry.offset + 16, streamBytes)) return Error::invalidFile;
    if (geometry.hunkCount > maxHunksOfCompressedMap(streamBytes)) return Error::invalidFile;
    std::vector<uint8_t> stream(streamBytes);
    if (!file.readAt(geometry.offset + 16, stream)) return Error::readError;

    BitReader bits(stream);
    HuffmanDecoder decoder(16, 8);
    std::vector<uint8_t> codes(geometry.hunkCount);
    if (!decoder.readRleTable(bits) || !readMapCodes(bits, decoder, codes)) return Error::invalidFile;

    records.assign(geometry.hunkCount, {});
    const uint64_t unitsPerHunk = geometry.hunkBytes / geometry.unitBytes;
    uint64_t lastSelf = 0;
    uint64_t lastParent = 0;
    uint16_t crc = 0xFFFF;
    for (uint64_t hunk = 0; hunk < geometry.hunkCount; ++hunk) {
        HunkRecord& record = records[hunk];
        const uint32_t code = codes[hunk];
        uint8_t type = uint8_t(code);
        uint32_t length = 0;
        uint64_t where = 0;
        uint16_t hunkCrc = 0;
        if (code <= kCodeRaw) {
            length = code == kCodeRaw ? geometry.hunkBytes : bits.read(lengthBits);
            hunkCrc = uint16_t(bits.read(16));
            where = offset;
            offset += length;
            if (length > geometry.hunkBytes || !file.contains(where, length)) return Error::invalidFile;
            if (code < kCodeRaw && !slotUsed[code]) return Error::invalidFile;
            record = {where, length, hunkCrc, code == kCodeRaw ? HunkKind::raw : HunkKind::codec, uint8_t(code),
                      HunkCheck::crc16};
        } else if (code == kCodeSelf || code == kCodeSelfSame || code == kCodeSelfNext) {
            if (code == kCodeSelf) lastSelf = bits.read(selfBits);
            if (code == kCodeSelfNext) ++lastSelf;
            type = kCodeSelf;
            where = lastSelf;
            if (!resolveSelfReference(records, hunk, lastSelf)) return Error::invalidFile;
        } else if (code == kCodeParent || (code >= kCodeParentSelf && code <= kCodeParentNext)) {
            if (code == kCodeParent) lastParent = bits.read(parentBits);
            if (code == kCodeParentSelf) lastParent = hunk * unitsPerHunk;
            if (code == kCodeParentNext) lastParent += unitsPerHunk;
            type = kCodeParent;
            where = lastParent;
            record.kind = HunkKind::parent;
        } else {
            return Error::invalidFile;
        }
        crc = crcOfRecord(crc, type, length, where, hunkCrc);
    }
    if (bits.overrun() || crc != mapCrc) return Error::invalidFile;
    return Error::none;
}

}  // namespace orvane::chd::detail
