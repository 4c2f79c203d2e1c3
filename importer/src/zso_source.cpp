// ZSO images: header and index checks on opening, then one block loaded, bounds-checked and LZ4-decoded at a time.
#include "orvane/importer/zso_source.h"

#include <lz4.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orvane::importer {
namespace {

using tessrin::disc::detail::kSectorBytes;

// Header, little-endian:
//   0 signature "ZISO" | 4 u32 index offset | 8 u64 image bytes | 16 u32 block bytes | 20 u8 version |
//   21 u8 index alignment shift | 22 u16 reserved
constexpr size_t kHeaderBytes = 24;
constexpr std::array<char, 4> kSignature{'Z', 'I', 'S', 'O'};
constexpr uint32_t kMaxBlockBytes = 1048576;
constexpr uint8_t kMaxAlignShift = 16;
constexpr uint64_t kMaxBlocks = 67108864;
// Index entry: bit 31 marks a block stored plain; bits 0-30, shifted by the alignment, give its file offset.
constexpr uint32_t kPlainFlag = 0x80000000u;
constexpr size_t kIndexEntryBytes = 4;
// The index is read in pieces of this many entries.
constexpr size_t kIndexEntriesPerRead = 16384;

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t le64(const uint8_t* p) { return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32; }

bool readBytes(std::ifstream& stream, void* out, size_t length) {
    stream.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
    return stream.gcount() == static_cast<std::streamsize>(length);
}

}  // namespace

std::unique_ptr<ZsoSource> ZsoSource::open(const std::string& path) {
    std::unique_ptr<ZsoSource> source(new ZsoSource());
    source->stream.open(path, std::ios::binary);
    std::array<uint8_t, kHeaderBytes> header{};
    if (!source->stream || !readBytes(source->stream, header.data(), header.size())) return nullptr;

    const uint32_t indexOffset = le32(&header[4]);
    const uint64_t imageBytes = le64(&header[8]);
    const uint32_t blockBytes = le32(&header[16]);
    const uint8_t alignShift = header[21];
    if (std::memcmp(header.data(), kSignature.data(), kSignature.size()) != 0) return nullptr;
    if (blockBytes < kSectorBytes || blockBytes > kMaxBlockBytes || blockBytes % kSectorBytes != 0) return nullptr;
    if (alignShift > kMaxAlignShift || imageBytes == 0) return nullptr;

    const uint64_t blocks = imageBytes / blockBytes + (imageBytes % blockBytes != 0 ? 1 : 0);
    if (blocks > kMaxBlocks) return nullptr;

    // An index that cannot be in the file is refused before its memory is taken.
    const uint64_t entries = blocks + 1;
    std::error_code error;
    const uintmax_t fileBytes = std::filesystem::file_size(path, error);
    if (error || entries * kIndexEntryBytes > fileBytes || indexOffset > fileBytes - entries * kIndexEntryBytes) {
        return nullptr;
    }
    source->index.resize(entries);
    source->stream.seekg(indexOffset);
    std::array<uint8_t, kIndexEntriesPerRead * kIndexEntryBytes> piece{};
    for (size_t first = 0; first < entries; first += kIndexEntriesPerRead) {
        const size_t n = std::min<size_t>(kIndexEntriesPerRead, entries - first);
        if (!readBytes(source->stream, piece.data(), n * kIndexEntryBytes)) return nullptr;
        for (size_t i = 0; i < n; ++i) source->index[first + i] = le32(&piece[i * kIndexEntryBytes]);
    }

    source->blockSize = blockBytes;
    source->count = static_cast<uint32_t>(std::min<uint64_t>(imageBytes / kSectorBytes, UINT32_MAX));
    source->alignShift = alignShift;
    source->block.resize(blockBytes);
    source->cachedBlock = -1;
    return source;
}

// The safe decoders never read past the stored bytes nor write past the block. With an aligned index (shift
// above 0) a block is followed by padding up to the next aligned offset, so decoding stops once the block is whole;
// without alignment the stored bytes must be exactly one LZ4 block.
int ZsoSource::decode() {
    const auto* src = reinterpret_cast<const char*>(compressed.data());
    auto* dst = reinterpret_cast<char*>(block.data());
    const int srcBytes = static_cast<int>(compressed.size());
    const int dstBytes = static_cast<int>(blockSize);
    return alignShift == 0 ? LZ4_decompress_safe(src, dst, srcBytes, dstBytes)
                           : LZ4_decompress_safe_partial(src, dst, srcBytes, dstBytes, dstBytes);
}

bool ZsoSource::readSector(uint32_t lba, uint8_t* out) {
    if (lba >= count) return false;
    const uint64_t position = uint64_t{lba} * kSectorBytes;
    const uint64_t number = position / blockSize;
    if (static_cast<int64_t>(number) != cachedBlock && !loadBlock(number)) return false;
    std::memcpy(out, block.data() + (position - number * blockSize), kSectorBytes);
    return true;
}

// Block `number` occupies the file from its index entry's offset up to the next entry's offset.
bool ZsoSource::loadBlock(uint64_t number) {
    cachedBlock = -1;
    const uint32_t entry = index[number];
    const uint64_t start = uint64_t{entry & ~kPlainFlag} << alignShift;
    const uint64_t end = uint64_t{index[number + 1] & ~kPlainFlag} << alignShift;
    if (end < start) return false;
    const uint64_t stored = end - start;
    if (stored > uint64_t{2} * blockSize) return false;

    compressed.resize(stored);
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(start));
    if (!readBytes(stream, compressed.data(), stored)) return false;

    if ((entry & kPlainFlag) != 0) {
        if (stored < blockSize) return false;
        std::memcpy(block.data(), compressed.data(), blockSize);
    } else {
        if (stored == 0 || decode() != static_cast<int>(blockSize)) return false;
    }
    cachedBlock = static_cast<int64_t>(number);
    return true;
}

}  // namespace orvane::importer
