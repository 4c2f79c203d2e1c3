// CD codecs: two compressed planes (sectors, subcode) interleaved back into 2448-byte frames, with the sync and
// parity of flagged sectors restored.
#include "cd_codecs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::chd::detail {
namespace {

constexpr std::array<uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1: multiplication by alpha, and division by alpha + 1.
struct GaloisTables {
    std::array<uint8_t, 256> mul2{};
    std::array<uint8_t, 256> div3{};
    constexpr GaloisTables() {
        for (unsigned i = 0; i < 256; ++i) mul2[i] = uint8_t((i << 1) ^ ((i & 0x80) != 0 ? 0x1D : 0));
        for (unsigned i = 0; i < 256; ++i) div3[mul2[i] ^ i] = uint8_t(i);
    }
};
constexpr GaloisTables kGalois;

constexpr size_t kParityStart = 12;    // parity covers the sector from its header on
constexpr size_t kParityBytes = 2236;  // header, data and P parity: what the Q vectors read
constexpr size_t kPParityAt = 0x81C;
constexpr size_t kQParityAt = 0x8C8;
constexpr size_t kPVectors = 86;
constexpr size_t kPLength = 24;
constexpr size_t kQVectors = 52;
constexpr size_t kQLength = 43;

// Where the k-th byte of Q vector r lies, counted from the header: the vectors run diagonally and wrap.
constexpr std::array<std::array<uint16_t, kQLength>, kQVectors> kQPositions = [] {
    std::array<std::array<uint16_t, kQLength>, kQVectors> positions{};
    for (size_t r = 0; r < kQVectors; ++r) {
        for (size_t k = 0; k < kQLength; ++k)
            positions[r][k] = uint16_t(((r >> 1) * 86 + (r & 1) + 88 * k) % kParityBytes);
    }
    return positions;
}();

// The two parity bytes of one vector, from the sum of its bytes in Horner form over alpha (a) and their XOR (b).
std::pair<uint8_t, uint8_t> parityPair(uint8_t a, uint8_t b) {
    a = kGalois.div3[kGalois.mul2[a] ^ b];
    return {a, uint8_t(a ^ b)};
}

// Sector planes per frame and the shared frame interleave of the CD codecs.
class CdDecompressor : public Decompressor {
public:
    explicit CdDecompressor(uint32_t hunkBytes)
        : frames_(hunkBytes / kCdFrameBytes), sectors_(frames_ * kCdSectorBytes), subcode_(frames_ * kCdSubcodeBytes) {}

protected:
    // Interleaves the decoded planes into dst and restores every sector flagged in `eccBitmap`.
    void assemble(std::span<const uint8_t> eccBitmap, std::span<uint8_t> dst) const {
        for (size_t f = 0; f < frames_; ++f) {
            uint8_t* frame = dst.data() + f * kCdFrameBytes;
            std::memcpy(frame, sectors_.data() + f * kCdSectorBytes, kCdSectorBytes);
            std::memcpy(frame + kCdSectorBytes, subcode_.data() + f * kCdSubcodeBytes, kCdSubcodeBytes);
            if (!eccBitmap.empty() && (eccBitmap[f / 8] & (1u << (f % 8))) != 0)
                writeSyncAndParity(std::span<uint8_t, kCdSectorBytes>(frame, kCdSectorBytes));
        }
    }

    size_t frames_;
    std::vector<uint8_t> sectors_;
    std::vector<uint8_t> subcode_;
};

// cdzl, cdlz, cdzs: ECC bitmap, length of the compressed sector plane (2 or 3 bytes), sector plane, subcode plane.
class CdPlaneDecompressor final : public CdDecompressor {
public:
    CdPlaneDecompressor(uint32_t hunkBytes, std::unique_ptr<Decompressor> sectorCodec,
                        std::unique_ptr<Decompressor> subcodeCodec)
        : CdDecompressor(hunkBytes),
          lengthBytes_(hunkBytes < 65536 ? 2 : 3),
          sectorCodec_(std::move(sectorCodec)),
          subcodeCodec_(std::move(subcodeCodec)) {}

    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        const size_t bitmapBytes = (frames_ + 7) / 8;
        if (dst.size() != frames_ * kCdFrameBytes || src.size() < bitmapBytes + lengthBytes_) return false;
        size_t sectorBytes = 0;
        for (size_t i = 0; i < lengthBytes_; ++i) sectorBytes = sectorBytes << 8 | src[bitmapBytes + i];
        const size_t headerBytes = bitmapBytes + lengthBytes_;
        if (sectorBytes > src.size() - headerBytes) return false;
        const auto sectorData = src.subspan(headerBytes, sectorBytes);
        const auto subcodeData = src.subspan(headerBytes + sectorBytes);
        if (!sectorCodec_->decompress(sectorData, sectors_) || !subcodeCodec_->decompress(subcodeData, subcode_))
            return false;
        assemble(src.first(bitmapBytes), dst);
        return true;
    }

private:
    size_t lengthBytes_;
    std::unique_ptr<Decompressor> sectorCodec_;
    std::unique_ptr<Decompressor> subcodeCodec_;
};

// cdfl: the sector plane as big-endian FLAC frames, then raw DEFLATE of the subcode plane where FLAC stopped.
class CdFlacDecompressor final : public CdDecompressor {
public:
    explicit CdFlacDecompressor(uint32_t hunkBytes)
        : CdDecompressor(hunkBytes), subcodeCodec_(makeDeflateDecompressor()) {}

    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        if (dst.size() != frames_ * kCdFrameBytes) return false;
        size_t consumed = 0;
        const uint32_t blockSize = flacBlockSize(uint32_t(sectors_.size()), kCdSectorBytes);
        if (!flac_.decode(src, sectors_, blockSize, true, consumed) ||
            !subcodeCodec_->decompress(src.subspan(consumed), subcode_))
            return false;
        assemble({}, dst);
        return true;
    }

private:
    FlacDecoder flac_;
    std::unique_ptr<Decompressor> subcodeCodec_;
};

}  // namespace

void writeSyncAndParity(std::span<uint8_t, kCdSectorBytes> sector) {
    std::copy(kSync.begin(), kSync.end(), sector.begin());
    // With mode byte 2 the header takes no part in the parity.
    std::array<uint8_t, kParityBytes> covered;
    std::copy_n(sector.begin() + kParityStart, kParityBytes, covered.begin());
    if (sector[15] == 2) std::fill_n(covered.begin(), 4, uint8_t(0));
    for (size_t r = 0; r < kPVectors; ++r) {
        uint8_t a = 0;
        uint8_t b = 0;
        for (size_t k = 0; k < kPLength; ++k) {
            const uint8_t d = covered[kPVectors * k + r];
            a = kGalois.mul2[a ^ d];
            b ^= d;
        }
        const auto [first, second] = parityPair(a, b);
        // The Q vectors read the P parity too.
        covered[kPParityAt - kParityStart + r] = sector[kPParityAt + r] = first;
        covered[kPParityAt - kParityStart + kPVectors + r] = sector[kPParityAt + kPVectors + r] = second;
    }
    for (size_t r = 0; r < kQVectors; ++r) {
        uint8_t a = 0;
        uint8_t b = 0;
        for (const uint16_t position : kQPositions[r]) {
            const uint8_t d = covered[position];
            a = kGalois.mul2[a ^ d];
            b ^= d;
        }
        std::tie(sector[kQParityAt + r], sector[kQParityAt + kQVectors + r]) = parityPair(a, b);
    }
}

std::unique_ptr<Decompressor> makeCdDecompressor(uint32_t tag, uint32_t hunkBytes) {
    if (hunkBytes == 0 || hunkBytes % kCdFrameBytes != 0) return nullptr;
    switch (tag) {
        case kCodecCdZlib:
            return std::make_unique<CdPlaneDecompressor>(hunkBytes, makeDeflateDecompressor(),
                                                         makeDeflateDecompressor());
        case kCodecCdLzma:
            return std::make_unique<CdPlaneDecompressor>(hunkBytes, makeLzmaDecompressor(), makeDeflateDecompressor());
        case kCodecCdZstd:
            return std::make_unique<CdPlaneDecompressor>(hunkBytes, makeZstdDecompressor(), makeZstdDecompressor());
        case kCodecCdFlac: return std::make_unique<CdFlacDecompressor>(hunkBytes);
        default: return nullptr;
    }
}

}  // namespace orvane::chd::detail
