// The block codecs of CHD over Debian's zlib, liblzma and libzstd, the CHD Huffman codec, and the codec factory.
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <limits>

#include "cd_codecs.h"
#include "codec.h"
#include "huffman.h"

namespace orvane::chd::detail {
namespace {

// Raw DEFLATE (no zlib or gzip wrapper), inflated in one call.
class DeflateDecompressor final : public Decompressor {
public:
    DeflateDecompressor() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~DeflateDecompressor() override {
        if (ready_) inflateEnd(&stream_);
    }

    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        constexpr size_t kLimit = std::numeric_limits<uInt>::max();
        if (!ready_ || src.size() > kLimit || dst.size() > kLimit || inflateReset(&stream_) != Z_OK) return false;
        stream_.next_in = const_cast<Bytef*>(src.data());
        stream_.avail_in = uInt(src.size());
        stream_.next_out = dst.data();
        stream_.avail_out = uInt(dst.size());
        const int status = inflate(&stream_, Z_FINISH);
        // A stream that fills the output exactly may stop before its end marker is reached.
        return (status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR) && stream_.total_out == dst.size();
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// The dictionary the encoder used: the smallest 2 * 2^i or 3 * 2^i (at least 4096) covering the data.
uint32_t lzmaDictionarySize(size_t bytes) {
    for (unsigned shift = 11; shift < 31; ++shift) {
        if ((size_t(2) << shift) >= bytes) return uint32_t(2) << shift;
        if ((size_t(3) << shift) >= bytes) return uint32_t(3) << shift;
    }
    return uint32_t(3) << 30;
}

// Raw LZMA1 with the fixed properties lc 3, lp 0, pb 2, no header and no end marker.
class LzmaDecompressor final : public Decompressor {
public:
    ~LzmaDecompressor() override { lzma_end(&stream_); }

    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        lzma_options_lzma options{};
        if (lzma_lzma_preset(&options, 6)) return false;
        options.dict_size = lzmaDictionarySize(dst.size());
        options.lc = 3;
        options.lp = 0;
        options.pb = 2;
        options.ext_flags = 0;
        options.ext_size_low = uint32_t(dst.size());
        options.ext_size_high = uint32_t(uint64_t(dst.size()) >> 32);
        const lzma_filter chain[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder(&stream_, chain) != LZMA_OK) return false;
        stream_.next_in = src.data();
        stream_.avail_in = src.size();
        stream_.next_out = dst.data();
        stream_.avail_out = dst.size();
        const lzma_ret status = lzma_code(&stream_, LZMA_FINISH);
        return status == LZMA_STREAM_END && stream_.total_out == dst.size();
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

// One Zstandard frame holding the whole output.
class ZstdDecompressor final : public Decompressor {
public:
    ZstdDecompressor() : context_(ZSTD_createDCtx()) {}
    ~ZstdDecompressor() override { ZSTD_freeDCtx(context_); }

    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        if (context_ == nullptr) return false;
        const size_t produced = ZSTD_decompressDCtx(context_, dst.data(), dst.size(), src.data(), src.size());
        return !ZSTD_isError(produced) && produced == dst.size();
    }

private:
    ZSTD_DCtx* context_;
};

// A Huffman-coded table of 256 byte symbols followed by one symbol per output byte.
class HuffDecompressor final : public Decompressor {
public:
    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        BitReader bits(src);
        HuffmanDecoder decoder(256, 16);
        if (!decoder.readHuffmanCodedTable(bits)) return false;
        for (uint8_t& byte : dst) {
            uint32_t symbol = 0;
            if (!decoder.decode(bits, symbol)) return false;
            byte = uint8_t(symbol);
        }
        return !bits.overrun();
    }
};

// A hunk seen as 16-bit stereo samples; the first payload byte names the byte order ('L' or 'B').
class FlacDecompressor final : public Decompressor {
public:
    bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) override {
        if (src.empty() || (src[0] != 'L' && src[0] != 'B') || dst.size() % 4 != 0) return false;
        size_t consumed = 0;
        const uint32_t blockSize = flacBlockSize(uint32_t(dst.size()), 2048);
        return flac_.decode(src.subspan(1), dst, blockSize, src[0] == 'B', consumed);
    }

private:
    FlacDecoder flac_;
};

}  // namespace

std::unique_ptr<Decompressor> makeDeflateDecompressor() { return std::make_unique<DeflateDecompressor>(); }
std::unique_ptr<Decompressor> makeLzmaDecompressor() { return std::make_unique<LzmaDecompressor>(); }
std::unique_ptr<Decompressor> makeZstdDecompressor() { return std::make_unique<ZstdDecompressor>(); }
std::unique_ptr<Decompressor> makeHuffDecompressor() { return std::make_unique<HuffDecompressor>(); }

uint32_t flacBlockSize(uint32_t bytes, uint32_t limit) {
    uint32_t size = bytes / 4;
    while (size > limit) size /= 2;
    return size;
}

std::unique_ptr<Decompressor> makeDecompressor(uint32_t tag, uint32_t hunkBytes) {
    switch (tag) {
        case kCodecZlib: return makeDeflateDecompressor();
        case kCodecLzma: return makeLzmaDecompressor();
        case kCodecZstd: return makeZstdDecompressor();
        case kCodecHuff: return makeHuffDecompressor();
        case kCodecFlac: return hunkBytes % 4 == 0 ? std::make_unique<FlacDecompressor>() : nullptr;
        default: return makeCdDecompressor(tag, hunkBytes);
    }
}

}  // namespace orvane::chd::detail
