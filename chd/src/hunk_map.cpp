// Hunk maps: the 16-byte entries of versions 3 and 4, and the raw and Huffman-coded maps of version 5.
#include "hunk_map.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "bits.h"
#include "crc16.h"
#include "huffman.h"

namespace orvane::chd::detail {
namespace {

// The records of a map expanded at load.
class RecordTable final : public HunkMap {
public:
    explicit RecordTable(std::vector<HunkRecord> records) : records_(std::move(records)) {}
    bool find(uint64_t hunk, HunkRecord& record) override {
        if (hunk >= records_.size()) return false;
        record = records_[hunk];
        return true;
    }

private:
    std::vector<HunkRecord> records_;
};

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

// Hunks a compressed map of `bitstreamBytes` bytes can describe at most: runs cover at most 274 hunks per three
// symbols of at least one bit.
uint64_t maxHunksOfCompressedMap(uint64_t bitstreamBytes) { return bitstreamBytes * 8 * 92 + 1; }

// The 12 bytes of one map entry as written, covered by the map CRC.
uint16_t crcOfEntry(uint16_t crc, uint8_t type, uint32_t length, uint64_t offset, uint16_t hunkCrc) {
    const uint8_t entry[12] = {type,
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
    return crc16(entry, crc);
}

// A view of the map's bit stream read from the file in blocks, so the stream never sits in memory whole.
class StreamWindow {
public:
    StreamWindow(const FileReader& file, uint64_t start, uint64_t bytes) : file_(file), start_(start), bytes_(bytes) {}

    // The stream from the byte holding `bit`: at least kLookahead bytes, fewer only at the end of the stream, and
    // none past it or when the file cannot be read.
    std::span<const uint8_t> from(uint64_t bit) {
        const uint64_t byte = bit / 8;
        if (byte >= bytes_) return {};
        const uint64_t end = at_ + window_.size();
        if (byte < at_ || byte >= end || (end - byte < kLookahead && end < bytes_)) {
            at_ = byte;
            window_.resize(size_t(std::min<uint64_t>(kWindowBytes, bytes_ - byte)));
            if (!file_.readAt(start_ + byte, window_)) {
                window_.clear();
                return {};
            }
        }
        return std::span<const uint8_t>(window_).subspan(size_t(byte - at_));
    }

private:
    static constexpr uint64_t kWindowBytes = 8192;
    static constexpr uint64_t kLookahead = 16;  // one entry reads at most 3 codes of 16 bits or 48 field bits

    const FileReader& file_;
    uint64_t start_;
    uint64_t bytes_;
    uint64_t at_ = 0;
    std::vector<uint8_t> window_;
};

// Reads from the window at `bit` and moves `bit` past what `read` consumed; false when it ran past the stream.
template <typename Read>
bool readBits(StreamWindow& window, uint64_t& bit, Read&& read) {
    BitReader bits(window.from(bit));
    const unsigned skipped = unsigned(bit % 8);
    bits.skip(skipped);
    if (!read(bits) || bits.overrun()) return false;
    bit += bits.bitsConsumed() - skipped;
    return true;
}

// Where the decoding of a compressed map stands before hunk `hunk`. The map holds one code per hunk (runs repeat
// the previous code) and, after all codes, the fields of each entry in hunk order.
struct MapState {
    uint64_t hunk = 0;
    uint64_t codeBit = 0;   // next bit of the codes
    uint64_t fieldBit = 0;  // next bit of the fields
    uint64_t offset = 0;    // file offset of the next stored hunk
    uint64_t lastSelf = 0;
    uint64_t lastParent = 0;
    uint32_t pending = 0;   // hunks left in the current run
    uint8_t lastCode = 0;
};

// One entry as written in the map.
struct MapEntry {
    uint8_t type = 0;  // a codec slot, kCodeRaw, kCodeSelf or kCodeParent
    uint32_t length = 0;
    uint64_t where = 0;  // file offset, earlier hunk, or parent unit
    uint16_t hunkCrc = 0;
};

// The fixed facts of one compressed map.
struct MapLayout {
    const FileReader* file = nullptr;
    MapGeometry geometry;
    std::array<bool, 4> slotUsed{};
    uint64_t streamStart = 0;
    uint64_t streamBytes = 0;
    unsigned lengthBits = 0;
    unsigned selfBits = 0;
    unsigned parentBits = 0;
    HuffmanDecoder decoder{16, 8};
};

// A decoding position with its own windows onto the codes and the fields.
class MapWalker {
public:
    explicit MapWalker(const MapLayout& layout)
        : layout_(layout),
          codes_(*layout.file, layout.streamStart, layout.streamBytes),
          fields_(*layout.file, layout.streamStart, layout.streamBytes) {}

    MapState& state() { return state_; }

    // The code of the next hunk, without its fields.
    bool nextCode(uint32_t& code) {
        if (state_.pending > 0) {
            --state_.pending;
            code = state_.lastCode;
            return true;
        }
        return readBits(codes_, state_.codeBit, [&](BitReader& bits) {
            uint32_t symbol = 0;
            if (!layout_.decoder.decode(bits, symbol)) return false;
            if (symbol != kCodeRunSmall && symbol != kCodeRunLarge) {
                state_.lastCode = uint8_t(symbol);
                code = symbol;
                return true;
            }
            uint32_t high = 0;
            uint32_t low = 0;
            if (!layout_.decoder.decode(bits, high)) return false;
            if (symbol == kCodeRunLarge && !layout_.decoder.decode(bits, low)) return false;
            // This hunk repeats the last code too, before the run's count.
            state_.pending = symbol == kCodeRunSmall ? 2 + high : 2 + 16 + high * 16 + low;
            code = state_.lastCode;
            return true;
        });
    }

    // Decodes the next hunk's entry and moves past it; false on a damaged map.
    bool next(MapEntry& entry) {
        uint32_t code = 0;
        if (!nextCode(code)) return false;
        const MapGeometry& geometry = layout_.geometry;
        const uint64_t hunk = state_.hunk++;
        entry = MapEntry{uint8_t(code)};
        return readBits(fields_, state_.fieldBit, [&](BitReader& bits) {
            if (code <= kCodeRaw) {
                entry.length = code == kCodeRaw ? geometry.hunkBytes : bits.read(layout_.lengthBits);
                entry.hunkCrc = uint16_t(bits.read(16));
                entry.where = state_.offset;
                state_.offset += entry.length;
                return entry.length <= geometry.hunkBytes && layout_.file->contains(entry.where, entry.length) &&
                       (code == kCodeRaw || layout_.slotUsed[code]);
            }
            if (code == kCodeSelf || code == kCodeSelfSame || code == kCodeSelfNext) {
                if (code == kCodeSelf) state_.lastSelf = bits.read(layout_.selfBits);
                if (code == kCodeSelfNext) ++state_.lastSelf;
                entry.type = kCodeSelf;
                entry.where = state_.lastSelf;
                // Only earlier hunks: a reference to itself or a later hunk could loop.
                return state_.lastSelf < hunk;
            }
            if (code == kCodeParent || (code >= kCodeParentSelf && code <= kCodeParentNext)) {
                const uint64_t unitsPerHunk = geometry.hunkBytes / geometry.unitBytes;
                if (code == kCodeParent) state_.lastParent = bits.read(layout_.parentBits);
                if (code == kCodeParentSelf) state_.lastParent = hunk * unitsPerHunk;
                if (code == kCodeParentNext) state_.lastParent += unitsPerHunk;
                entry.type = kCodeParent;
                entry.where = state_.lastParent;
                return true;
            }
            return false;
        });
    }

private:
    const MapLayout& layout_;
    StreamWindow codes_;
    StreamWindow fields_;
    MapState state_;
};

// A compressed map decoded on demand: a saved state every stride_ hunks, one walker that follows sequential
// reads and one for the hunks that self references name.
class CompressedMap final : public HunkMap {
public:
    // Saved states every 256 hunks, but never more than 16384 of them (under a megabyte) however many hunks a
    // file claims: a dual-layer DVD of 4 KiB hunks needs about 8000.
    static constexpr uint64_t kMinStride = 256;
    static constexpr uint64_t kMaxStates = 16384;

    explicit CompressedMap(MapLayout layout)
        : layout_(std::move(layout)),
          stride_(std::max(kMinStride, (uint64_t(layout_.geometry.hunkCount) + kMaxStates - 1) / kMaxStates)),
          reader_(layout_),
          resolver_(layout_) {}

    // Decodes the whole map once: finds where the fields start, checks every entry and the map CRC, and keeps the
    // states to restart from. `codesBit` is where the codes start.
    bool check(uint64_t codesBit, uint16_t mapCrc) {
        MapWalker walker(layout_);
        walker.state().codeBit = codesBit;
        for (uint64_t hunk = 0; hunk < layout_.geometry.hunkCount; ++hunk) {
            uint32_t code = 0;
            if (!walker.nextCode(code)) return false;
        }
        MapState start;
        start.codeBit = codesBit;
        start.fieldBit = walker.state().codeBit;
        start.offset = firstOffset_;
        walker.state() = start;
        uint16_t crc = 0xFFFF;
        for (uint64_t hunk = 0; hunk < layout_.geometry.hunkCount; ++hunk) {
            if (hunk % stride_ == 0) states_.push_back(walker.state());
            MapEntry entry;
            if (!walker.next(entry)) return false;
            crc = crcOfEntry(crc, entry.type, entry.length, entry.where, entry.hunkCrc);
        }
        if (crc != mapCrc) return false;
        if (!states_.empty()) reader_.state() = resolver_.state() = states_.front();
        return true;
    }

    void setFirstOffset(uint64_t offset) { firstOffset_ = offset; }

    // At most two entries decoded, each from a saved state at most one stride back. chdman points a self reference
    // at the hunk that holds the data, never at another reference; a chain of them would make each lookup walk
    // the map once per link, so the map counts as damaged where one starts.
    bool find(uint64_t hunk, HunkRecord& record) override {
        MapEntry entry;
        if (!entryOf(reader_, hunk, entry)) return false;
        if (entry.type == kCodeSelf && (!entryOf(resolver_, entry.where, entry) || entry.type == kCodeSelf))
            return false;
        record = recordOf(entry);
        return true;
    }

private:
    // Moves `walker` to `hunk` (from where it is when that is on the way, else from the saved state before it)
    // and decodes that hunk's entry.
    bool entryOf(MapWalker& walker, uint64_t hunk, MapEntry& entry) {
        if (hunk >= layout_.geometry.hunkCount) return false;
        MapState& state = walker.state();
        if (hunk < state.hunk || hunk - state.hunk >= stride_) state = states_[hunk / stride_];
        while (state.hunk < hunk) {
            if (!walker.next(entry)) return false;
        }
        return walker.next(entry);
    }

    static HunkRecord recordOf(const MapEntry& entry) {
        if (entry.type == kCodeParent) return HunkRecord{entry.where, 0, 0, HunkKind::parent};
        const HunkKind kind = entry.type == kCodeRaw ? HunkKind::raw : HunkKind::codec;
        return HunkRecord{entry.where, entry.length, entry.hunkCrc, kind, entry.type, HunkCheck::crc16};
    }

    MapLayout layout_;
    uint64_t stride_;
    uint64_t firstOffset_ = 0;
    std::vector<MapState> states_;
    MapWalker reader_;
    MapWalker resolver_;
};

// Block numbers read from the file at each lookup. Block 0 holds the header, so 0 marks a hunk that is not
// stored (all zeros without a parent).
class UncompressedMap final : public HunkMap {
public:
    UncompressedMap(const FileReader& file, const MapGeometry& geometry) : file_(file), geometry_(geometry) {}

    bool find(uint64_t hunk, HunkRecord& record) override {
        uint8_t entry[4];
        if (hunk >= geometry_.hunkCount || !file_.readAt(geometry_.offset + hunk * 4, entry)) return false;
        const uint32_t block = readU32(entry, 0);
        record = HunkRecord{uint64_t(block) * geometry_.hunkBytes, 0, 0, block == 0 ? HunkKind::zero : HunkKind::raw};
        return true;
    }

private:
    const FileReader& file_;
    MapGeometry geometry_;
};

}  // namespace

Error loadLegacyMap(const FileReader& file, const MapGeometry& geometry, bool hasCodec, std::unique_ptr<HunkMap>& map) {
    constexpr uint64_t kEntryBytes = 16;
    const uint64_t mapBytes = uint64_t(geometry.hunkCount) * kEntryBytes;
    if (!file.contains(geometry.offset, mapBytes + sizeof kEndCookie)) return Error::invalidFile;
    std::vector<uint8_t> bytes(size_t(mapBytes + sizeof kEndCookie));
    if (!file.readAt(geometry.offset, bytes)) return Error::readError;
    if (std::memcmp(bytes.data() + mapBytes, kEndCookie, sizeof kEndCookie) != 0) return Error::invalidFile;

    std::vector<HunkRecord> records(geometry.hunkCount);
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
                // A copy of the (already resolved) earlier hunk's record; later or own hunks could loop.
                if (record.offset >= hunk) return Error::invalidFile;
                record = records[record.offset];
                break;
            case kLegacyParent: record.kind = HunkKind::parent; break;
            default: record.kind = HunkKind::invalid; break;
        }
    }
    map = std::make_unique<RecordTable>(std::move(records));
    return Error::none;
}

Error loadUncompressedMap(const FileReader& file, const MapGeometry& geometry, std::unique_ptr<HunkMap>& map) {
    if (!file.contains(geometry.offset, uint64_t(geometry.hunkCount) * 4)) return Error::invalidFile;
    map = std::make_unique<UncompressedMap>(file, geometry);
    return Error::none;
}

Error loadCompressedMap(const FileReader& file, const MapGeometry& geometry, const std::array<bool, 4>& slotUsed,
                        std::unique_ptr<HunkMap>& map) {
    // u32 bit-stream length | u48 first payload offset | u16 map CRC | u8 length bits | u8 self bits |
    // u8 parent bits | u8 reserved
    uint8_t head[16];
    if (!file.readAt(geometry.offset, head)) return Error::invalidFile;
    MapLayout layout;
    layout.file = &file;
    layout.geometry = geometry;
    layout.slotUsed = slotUsed;
    layout.streamStart = geometry.offset + 16;
    layout.streamBytes = readU32(head, 0);
    layout.lengthBits = head[12];
    layout.selfBits = head[13];
    layout.parentBits = head[14];
    if (layout.lengthBits > 32 || layout.selfBits > 32 || layout.parentBits > 32) return Error::invalidFile;
    if (!file.contains(layout.streamStart, layout.streamBytes)) return Error::invalidFile;
    if (geometry.hunkCount > maxHunksOfCompressedMap(layout.streamBytes)) return Error::invalidFile;

    // The code lengths of the map's Huffman table come first; the table never holds more than 16 x 16 bits.
    StreamWindow window(file, layout.streamStart, layout.streamBytes);
    uint64_t codesBit = 0;
    if (!readBits(window, codesBit, [&](BitReader& bits) { return layout.decoder.readRleTable(bits); }))
        return Error::invalidFile;
    auto compressed = std::make_unique<CompressedMap>(std::move(layout));
    compressed->setFirstOffset(readBigEndian(head, 4, 6));
    if (!compressed->check(codesBit, readU16(head, 10))) return Error::invalidFile;
    map = std::move(compressed);
    return Error::none;
}

}  // namespace orvane::chd::detail
