// Opening a CHD file (header, map, metadata chain) and reading its hunks with their checksums verified.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "bits.h"
#include "codec.h"
#include "crc16.h"
#include "file_reader.h"
#include "hunk_map.h"
#include "orvane/chd/chd.h"

namespace orvane::chd {

// The error's numeric value indexes a table built from the ORVANE_CHD_ERRORS list, so the list
// order must match the enumerator values. A value past the end of the table gets the fallback text
// instead of an out-of-bounds read.
const char* toString(Error error) {
#define ORVANE_CHD_TEXT_ITEM(name, text) text,
    static constexpr const char* kTexts[] = {ORVANE_CHD_ERRORS(ORVANE_CHD_TEXT_ITEM)};
#undef ORVANE_CHD_TEXT_ITEM
    const auto index = size_t(error);
    return index < std::size(kTexts) ? kTexts[index] : "unknown error";
}

namespace {

using detail::FileReader;
using detail::HunkCheck;
using detail::HunkKind;
using detail::HunkRecord;

constexpr char kMagic[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};
constexpr uint32_t kHeaderBytesV3 = 120;
constexpr uint32_t kHeaderBytesV4 = 108;
constexpr uint32_t kHeaderBytesV5 = 124;
constexpr uint32_t kMaxHunkBytes = 16 * 1024 * 1024;  // the version 3/4 map holds 24-bit lengths
constexpr size_t kMaxMetadataEntries = 65536;
// The map check looks at every hunk, and a compressed map of a few megabytes can claim four billion of them. A
// disc holds a few million at most (a dual-layer DVD in 2048-byte hunks); chdman itself keeps 12 bytes a hunk in
// memory. 2^27 hunks keep the check of any file to seconds.
constexpr uint64_t kMaxHunks = uint64_t{1} << 27;
constexpr uint32_t kLegacyFlagParent = 0x1;
constexpr uint32_t kLegacyFlagsKnown = 0x3;

struct MetadataEntry {
    uint32_t tag = 0;
    uint32_t length = 0;
    uint64_t dataOffset = 0;
};

// Reads decimal numbers that follow each of `keys` in turn, e.g. "CYLS:" then ",HEADS:"; false when a key is
// missing or a number does not fit 32 bits.
template <size_t N>
bool parseNumbers(std::string_view text, const std::array<std::string_view, N>& keys, std::array<uint32_t, N>& out) {
    // Each number must be followed directly by the next key, while text after the last number is
    // ignored. "CYLS:615,HEADS:4,SECS:32,BPS:512" gives {615, 4, 32, 512}. On failure, the numbers
    // parsed before the bad spot stay in `out`.
    for (size_t i = 0; i < N; ++i) {
        if (!text.starts_with(keys[i])) return false;
        text.remove_prefix(keys[i].size());
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out[i]);
        if (error != std::errc()) return false;
        text.remove_prefix(size_t(end - text.data()));
    }
    return true;
}

bool allZero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// Everything behind an open image. `Image::open` fills it in a fixed order: header, decompressors,
// metadata, unit size, map. Each later step uses values that an earlier one has set.
struct Image::State {
    // Declared before `map`, which may keep a reference to it: members are destroyed in reverse
    // order, so the file outlives the map.
    FileReader file;
    Header header;
    // Codec identifiers by slot, where 0 means the slot is unused. Version 3/4 files use slot 0 at
    // most.
    std::array<uint32_t, 4> compressors{};
    uint64_t mapOffset = 0;
    uint64_t metadataOffset = 0;
    bool legacy = false;  // version 3 or 4
    std::unique_ptr<detail::HunkMap> map;
    std::vector<MetadataEntry> metadata;
    std::array<std::unique_ptr<detail::Decompressor>, 4> codecs;
    // Scratch buffer for stored hunk bytes, reused between reads to save allocations. Reads
    // through one image share it, so they must not overlap.
    std::vector<uint8_t> payload;

    Error readHeader();
    Error parseLegacyHeader(std::span<const uint8_t> bytes);
    Error parseV5Header(std::span<const uint8_t> bytes);
    Error readMetadataChain();
    Error loadMap();
    uint32_t legacyUnitBytes() const;
    Error readRecord(const HunkRecord& record, std::span<uint8_t> out);
};

Error Image::State::readHeader() {
    // "MComprHD" | u32 header length | u32 version
    uint8_t prefix[16];
    // A file shorter than 16 bytes fails the read and is reported as not being a CHD, just like a
    // wrong magic.
    if (!file.readAt(0, prefix) || std::memcmp(prefix, kMagic, sizeof kMagic) != 0) return Error::notChd;
    const uint32_t length = detail::readU32(prefix, 8);
    header.version = detail::readU32(prefix, 12);
    const uint32_t expected = header.version == 3   ? kHeaderBytesV3
                              : header.version == 4 ? kHeaderBytesV4
                              : header.version == 5 ? kHeaderBytesV5
                                                    : 0;
    if (expected == 0) return Error::unsupportedVersion;
    // The stated length has to equal the fixed size for its version exactly, because the parsers
    // below rely on fixed field positions.
    if (length != expected) return Error::invalidFile;
    // The header is read again from file offset 0, prefix included, so the offsets in both parsers
    // count from the start of the file.
    std::vector<uint8_t> bytes(expected);
    if (!file.readAt(0, bytes)) return Error::readError;
    return header.version == 5 ? parseV5Header(bytes) : parseLegacyHeader(bytes);
}

Error Image::State::parseLegacyHeader(std::span<const uint8_t> bytes) {
    // v3: flags @16, compression @20, hunks @24, logical bytes @28, metadata @36, MD5 @44, parent MD5 @60,
    //     hunk bytes @76, SHA-1 @80, parent SHA-1 @100
    // v4: flags @16, compression @20, hunks @24, logical bytes @28, metadata @36, hunk bytes @44, SHA-1 @48,
    //     parent SHA-1 @68, raw SHA-1 @88
    const bool v3 = header.version == 3;
    legacy = true;
    const uint32_t flags = detail::readU32(bytes, 16);
    const uint32_t compression = detail::readU32(bytes, 20);
    header.hunkCount = detail::readU32(bytes, 24);
    header.logicalBytes = detail::readU64(bytes, 28);
    metadataOffset = detail::readU64(bytes, 36);
    header.hunkBytes = detail::readU32(bytes, v3 ? 76 : 44);
    mapOffset = v3 ? kHeaderBytesV3 : kHeaderBytesV4;
    // The hunk size must stay below the limit here, while version 5 also accepts the limit itself:
    // 16 MiB is 2^24, one more than a 24-bit length can express. A hunk size of 0 would break the
    // later unit count, since the hunk size is the fallback unit size.
    if ((flags & ~kLegacyFlagsKnown) != 0 || header.hunkBytes == 0 || header.hunkBytes >= kMaxHunkBytes ||
        header.hunkCount == 0)
        return Error::invalidFile;
    if ((flags & kLegacyFlagParent) != 0) {
        // A set parent flag fails the open either way; this only picks the error. With an all-zero
        // parent id the header contradicts itself, otherwise the image really names a parent.
        // Version 3 has two ids, MD5 and SHA-1, and one non-zero id is enough.
        const bool noParentId = v3 ? allZero(bytes.subspan(60, 16)) && allZero(bytes.subspan(100, 20))
                                   : allZero(bytes.subspan(68, 20));
        return noParentId ? Error::invalidFile : Error::requiresParent;
    }
    // 0 none, 1 zlib, 2 zlib+ (read like zlib), 3 laserdisc A/V
    if (compression == 3) return Error::unsupportedCompression;
    if (compression > 3) return Error::invalidFile;
    // Compression 0 leaves all slots empty, so `open` creates no decompressor and `loadMap` passes
    // `hasCodec` as false.
    if (compression != 0) compressors[0] = detail::kCodecZlib;
    return Error::none;
}

Error Image::State::parseV5Header(std::span<const uint8_t> bytes) {
    // compressors u32 x4 @16 | logical bytes @32 | map @40 | metadata @48 | hunk bytes @56 | unit bytes @60 |
    // raw SHA-1 @64 | overall SHA-1 @84 | parent SHA-1 @104
    for (size_t slot = 0; slot < 4; ++slot) compressors[slot] = detail::readU32(bytes, 16 + 4 * slot);
    header.logicalBytes = detail::readU64(bytes, 32);
    mapOffset = detail::readU64(bytes, 40);
    metadataOffset = detail::readU64(bytes, 48);
    header.hunkBytes = detail::readU32(bytes, 56);
    header.unitBytes = detail::readU32(bytes, 60);
    if (header.hunkBytes == 0 || header.hunkBytes > kMaxHunkBytes || header.unitBytes == 0)
        return Error::invalidFile;
    // Rounds up without adding to `logicalBytes` first, which could overflow 64 bits. For example,
    // 10000 bytes in 4096-byte hunks give 2 plus 1 for the remainder, so 3 hunks. The limit
    // checked next also makes the narrowing to 32 bits lossless.
    const uint64_t hunks = header.logicalBytes / header.hunkBytes + (header.logicalBytes % header.hunkBytes != 0);
    if (hunks > kMaxHunks) return Error::invalidFile;
    header.hunkCount = uint32_t(hunks);
    if (!allZero(bytes.subspan(104, 20))) return Error::requiresParent;
    return Error::none;
}

Error Image::State::readMetadataChain() {
    // u32 tag | u8 flags | u24 length | u64 next entry | data
    for (uint64_t at = metadataOffset; at != 0;) {
        if (metadata.size() == kMaxMetadataEntries) return Error::invalidFile;
        uint8_t entry[16];
        if (!file.readAt(at, entry)) return Error::invalidFile;
        // Masks off the flags byte, which shares this big-endian word with the length: 0x01000022
        // becomes 0x22, or 34 bytes.
        const uint32_t length = detail::readU32(entry, 4) & 0xFFFFFF;
        if (!file.contains(at + 16, length)) return Error::invalidFile;
        // Only the position of the data is kept; the bytes are read when `readMetadata` or
        // `legacyUnitBytes` needs them.
        metadata.push_back({detail::readU32(entry, 0), length, at + 16});
        at = detail::readU64(entry, 8);
    }
    return Error::none;
}

// Version 3/4 headers have no unit size: a hard disk's sector size, the CD frame, or else the hunk.
uint32_t Image::State::legacyUnitBytes() const {
    static constexpr uint32_t kCdTags[] = {makeTag("CHCD"), makeTag("CHTR"), makeTag("CHT2"), makeTag("CHGT"),
                                           makeTag("CHGD")};
    for (const MetadataEntry& entry : metadata) {
        // Only the first GDDD entry counts. If it can't be read or parsed, or gives 0 bytes per
        // sector, the loop stops and the CD tags are tried next.
        if (entry.tag != makeTag("GDDD")) continue;
        // "CYLS:%u,HEADS:%u,SECS:%u,BPS:%u"
        std::array<uint8_t, 128> text{};
        const auto bytes = std::span(text).first(std::min<size_t>(entry.length, text.size()));
        if (!file.readAt(entry.dataOffset, bytes)) break;
        const std::string_view geometry(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::array<uint32_t, 4> numbers{};
        if (parseNumbers<4>(geometry, {"CYLS:", ",HEADS:", ",SECS:", ",BPS:"}, numbers) && numbers[3] != 0)
            return numbers[3];
        break;
    }
    for (const MetadataEntry& entry : metadata) {
        if (std::find(std::begin(kCdTags), std::end(kCdTags), entry.tag) != std::end(kCdTags)) return 2448;
    }
    // No path returns 0: a parsed sector size of 0 is refused above, and the header parser has
    // already rejected a hunk size of 0. `open` divides by this value.
    return header.hunkBytes;
}

Error Image::State::loadMap() {
    const detail::MapGeometry geometry{mapOffset, header.hunkCount, header.hunkBytes, header.unitBytes};
    if (legacy) return detail::loadLegacyMap(file, geometry, compressors[0] != 0, map);
    // Slot 0 alone decides between the two version 5 map formats; the other slots matter only when
    // it is set.
    if (compressors[0] == 0) return detail::loadUncompressedMap(file, geometry, map);
    std::array<bool, 4> slotUsed{};
    for (size_t slot = 0; slot < 4; ++slot) slotUsed[slot] = compressors[slot] != 0;
    return detail::loadCompressedMap(file, geometry, slotUsed, map);
}

Error Image::open(const std::string& path, std::unique_ptr<Image>& out) {
    // Cleared first, so a failed open leaves the caller with a null pointer rather than an earlier
    // image.
    out.reset();
    // The state lives on the heap and only its pointer is moved into the image, so the address of
    // `file` that a map may hold stays valid.
    auto state = std::make_unique<State>();
    if (!state->file.open(path)) return Error::cannotOpen;
    if (Error error = state->readHeader(); error != Error::none) return error;
    for (size_t slot = 0; slot < 4; ++slot) {
        if (state->compressors[slot] == 0) continue;
        state->codecs[slot] = detail::makeDecompressor(state->compressors[slot], state->header.hunkBytes);
        if (state->codecs[slot] == nullptr) return Error::unsupportedCompression;
    }
    if (Error error = state->readMetadataChain(); error != Error::none) return error;
    // Has to follow the metadata chain, which it searches, and precede both the division below and
    // `loadMap`, which passes the unit size on.
    if (state->legacy) state->header.unitBytes = state->legacyUnitBytes();
    Header& header = state->header;
    header.unitCount = header.logicalBytes / header.unitBytes + (header.logicalBytes % header.unitBytes != 0);
    if (Error error = state->loadMap(); error != Error::none) return error;
    out.reset(new Image(std::move(state)));
    return Error::none;
}

Image::Image(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where `State` is a complete type, as destroying it through a smart pointer
// requires.
Image::~Image() = default;

const Header& Image::header() const { return state_->header; }

Error Image::readMetadata(uint32_t tag, uint32_t index, std::span<uint8_t> out, uint32_t& length) {
    for (const MetadataEntry& entry : state_->metadata) {
        // The index counts down only on entries with a matching tag, because the tag test
        // short-circuits. With index 1, the first match lowers it to 0 and is skipped, and the
        // second is returned.
        if (entry.tag != tag || index-- != 0) continue;
        // Reports the full stored length even when `out` is shorter and gets just the beginning,
        // so a caller can detect truncation and retry with a larger buffer.
        length = entry.length;
        const size_t count = std::min<size_t>(entry.length, out.size());
        return state_->file.readAt(entry.dataOffset, out.first(count)) ? Error::none : Error::readError;
    }
    return Error::metadataNotFound;
}

Error Image::State::readRecord(const HunkRecord& record, std::span<uint8_t> out) {
    switch (record.kind) {
        case HunkKind::codec: {
            // The payload buffer grows only to what the file holds.
            if (!file.contains(record.offset, record.length)) return Error::readError;
            payload.resize(record.length);
            if (!file.readAt(record.offset, payload)) return Error::readError;
            // The record's slot must be one that `open` filled, since the pointer is used
            // directly. The map loader receives `slotUsed` for version 5 and `hasCodec` for
            // version 3/4.
            if (!codecs[record.codec]->decompress(payload, out)) return Error::decompressionError;
            return Error::none;
        }
        case HunkKind::raw: return file.readAt(record.offset, out) ? Error::none : Error::readError;
        case HunkKind::mini:
            // Writes the most significant byte first: byte 0 uses shift 56, byte 7 shift 0, and
            // byte 8 starts over at 56.
            for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(record.offset >> (56 - 8 * (i % 8)));
            return Error::none;
        case HunkKind::zero: std::fill(out.begin(), out.end(), uint8_t(0)); return Error::none;
        case HunkKind::parent: return Error::requiresParent;
        case HunkKind::invalid: break;
    }
    return Error::invalidFile;
}

Error Image::readHunk(uint64_t hunk, std::span<uint8_t> out) {
    State& s = *state_;
    if (hunk >= s.header.hunkCount) return Error::hunkOutOfRange;
    if (out.size() < s.header.hunkBytes) return Error::bufferTooSmall;
    // A larger buffer is allowed, but only its first `hunkBytes` bytes are used. The last hunk is
    // delivered whole too, even if the logical size ends inside it.
    const auto data = out.first(s.header.hunkBytes);
    HunkRecord record;
    if (!s.map->find(hunk, record)) return Error::invalidFile;
    if (Error error = s.readRecord(record, data); error != Error::none) return error;
    // Checksums cover the finished hunk data, not the stored payload, so they also catch a wrong
    // decode. On a mismatch `out` already holds the bad data, so callers must rely on the returned
    // error.
    switch (record.check) {
        case HunkCheck::crc16: return detail::crc16(data) == record.crc ? Error::none : Error::decompressionError;
        case HunkCheck::crc32:
            return crc32(0, data.data(), uInt(data.size())) == record.crc ? Error::none : Error::decompressionError;
        case HunkCheck::none: break;
    }
    return Error::none;
}

}  // namespace orvane::chd
