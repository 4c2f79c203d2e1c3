// ZSO images: header and index checks on opening, then one block loaded, bounds-checked and LZ4-decoded at a time.
#include "tessrin/disc/zso_source.h"

#include <lz4.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "orvane/io/read_file.h"

namespace tessrin::disc::detail {
namespace {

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

// An open descriptor closed unless handed on.
struct OpenFile {
    int descriptor;
    explicit OpenFile(const std::string& path) : descriptor(orvane::io::openForReading(path)) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor >= 0) ::close(descriptor);
    }
    int release() { return std::exchange(descriptor, -1); }
};

constexpr std::array<std::pair<int32_t, const char*>, 3> kFailures{{
    {2, "This file is not a ZSO disc image."},
    {5, "The ZSO file header is invalid."},
    {5, "The ZSO index is damaged or incomplete."},
}};

}  // namespace

tessrin::disc::Result resultOf(ZsoFailure failure) {
    const auto& [code, sentence] = kFailures[static_cast<size_t>(failure)];
    return {code, sentence};
}

ZsoSource::ZsoSource(int file, const BlockLayout& layout, uint8_t alignShift, std::vector<uint32_t> index)
    : BlockSource(layout), file_(file), alignShift_(alignShift), index_(std::move(index)) {}

ZsoSource::~ZsoSource() { ::close(file_); }

std::unique_ptr<ZsoSource> ZsoSource::open(const std::string& path, tessrin::disc::Result& result) {
    const auto refuse = [&result](tessrin::disc::Result reason) {
        result = std::move(reason);
        return nullptr;
    };
    OpenFile file(path);
    struct stat info {};
    if (file.descriptor < 0 || ::fstat(file.descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return refuse(tessrin::disc::resultOf(tessrin::disc::Failure::cannotOpen));
    }
    const uint64_t fileBytes = static_cast<uint64_t>(info.st_size);
    std::array<uint8_t, kHeaderBytes> header{};
    if (!orvane::io::readFullyAt(file.descriptor, header, 0) ||
        std::memcmp(header.data(), kSignature.data(), kSignature.size()) != 0) {
        return refuse(resultOf(ZsoFailure::notZso));
    }
    const uint32_t indexOffset = le32(&header[4]);
    const uint64_t imageBytes = le64(&header[8]);
    const uint32_t blockBytes = le32(&header[16]);
    const uint8_t alignShift = header[21];
    const uint64_t blocks = blockBytes == 0 ? 0 : imageBytes / blockBytes + (imageBytes % blockBytes != 0 ? 1 : 0);
    if (blockBytes < kSectorBytes || blockBytes > kMaxBlockBytes || blockBytes % kSectorBytes != 0 ||
        alignShift > kMaxAlignShift || imageBytes == 0 || blocks > kMaxBlocks) {
        return refuse(resultOf(ZsoFailure::headerInvalid));
    }

    // An index that cannot be in the file is refused before its memory is taken.
    const uint64_t entries = blocks + 1;
    if (entries * kIndexEntryBytes > fileBytes || indexOffset > fileBytes - entries * kIndexEntryBytes) {
        return refuse(resultOf(ZsoFailure::indexDamaged));
    }
    std::vector<uint32_t> index(entries);
    std::array<uint8_t, kIndexEntriesPerRead * kIndexEntryBytes> piece{};
    for (size_t first = 0; first < entries; first += kIndexEntriesPerRead) {
        const size_t n = std::min<size_t>(kIndexEntriesPerRead, entries - first);
        const uint64_t at = indexOffset + uint64_t{first} * kIndexEntryBytes;
        if (!orvane::io::readFullyAt(file.descriptor, std::span(piece).first(n * kIndexEntryBytes), at)) {
            return refuse(resultOf(ZsoFailure::indexDamaged));
        }
        for (size_t i = 0; i < n; ++i) index[first + i] = le32(&piece[i * kIndexEntryBytes]);
    }

    result = {};
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(imageBytes / kSectorBytes, UINT32_MAX));
    const BlockLayout layout{blockBytes, kSectorBytes, 0, 0, count};
    return std::unique_ptr<ZsoSource>(new ZsoSource(file.release(), layout, alignShift, std::move(index)));
}

// The safe decoders never read past the stored bytes nor write past the block. With an aligned index (shift
// above 0) a block is followed by padding up to the next aligned offset, so decoding stops once the block is whole;
// without alignment the stored bytes must be exactly one LZ4 block.
int ZsoSource::decode(std::span<uint8_t> block) const {
    const auto* src = reinterpret_cast<const char*>(compressed_.data());
    auto* dst = reinterpret_cast<char*>(block.data());
    const int srcBytes = static_cast<int>(compressed_.size());
    const int dstBytes = static_cast<int>(block.size());
    return alignShift_ == 0 ? LZ4_decompress_safe(src, dst, srcBytes, dstBytes)
                            : LZ4_decompress_safe_partial(src, dst, srcBytes, dstBytes, dstBytes);
}

// Block `number` occupies the file from its index entry's offset up to the next entry's offset.
bool ZsoSource::loadBlock(uint64_t number, std::span<uint8_t> block) {
    const uint32_t entry = index_[number];
    const uint64_t start = uint64_t{entry & ~kPlainFlag} << alignShift_;
    const uint64_t end = uint64_t{index_[number + 1] & ~kPlainFlag} << alignShift_;
    if (end < start) return false;
    const uint64_t stored = end - start;
    if (stored > uint64_t{2} * block.size()) return false;

    compressed_.resize(stored);
    if (!orvane::io::readFullyAt(file_, compressed_, start)) return false;

    if ((entry & kPlainFlag) != 0) {
        if (stored < block.size()) return false;
        std::memcpy(block.data(), compressed_.data(), block.size());
        return true;
    }
    return stored != 0 && decode(block) == static_cast<int>(block.size());
}

}  // namespace tessrin::disc::detail
