// The one small interface every hunk codec sits behind, and the factory that maps a codec tag to it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace orvane::chd::detail {

// Decodes one payload into exactly dst.size() bytes. Implementations never read outside `src` nor write outside
// `dst`, keep no state from one call to the next that changes the result, and return false on any codec error,
// short output or leftover data the codec flags.
class Decompressor {
public:
    virtual ~Decompressor() = default;
    virtual bool decompress(std::span<const uint8_t> src, std::span<uint8_t> dst) = 0;
};

// Codec tags as stored in a version 5 header.
inline constexpr uint32_t kCodecZlib = 0x7A6C6962;  // 'zlib'
inline constexpr uint32_t kCodecLzma = 0x6C7A6D61;  // 'lzma'
inline constexpr uint32_t kCodecHuff = 0x68756666;  // 'huff'
inline constexpr uint32_t kCodecFlac = 0x666C6163;  // 'flac'
inline constexpr uint32_t kCodecZstd = 0x7A737464;  // 'zstd'
inline constexpr uint32_t kCodecCdZlib = 0x63647A6C;  // 'cdzl'
inline constexpr uint32_t kCodecCdLzma = 0x63646C7A;  // 'cdlz'
inline constexpr uint32_t kCodecCdZstd = 0x63647A73;  // 'cdzs'
inline constexpr uint32_t kCodecCdFlac = 0x6364666C;  // 'cdfl'

// A decompressor for hunks of `hunkBytes` bytes, or null when the tag is unknown or the hunk size does not suit
// the codec (CD codecs need whole 2448-byte frames, FLAC whole 4-byte sample pairs).
std::unique_ptr<Decompressor> makeDecompressor(uint32_t tag, uint32_t hunkBytes);

// The primitive codecs, for the CD codecs that combine them.
std::unique_ptr<Decompressor> makeDeflateDecompressor();
std::unique_ptr<Decompressor> makeLzmaDecompressor();
std::unique_ptr<Decompressor> makeZstdDecompressor();
std::unique_ptr<Decompressor> makeHuffDecompressor();

// FLAC frames of 16-bit stereo, written back in the given byte order.
class FlacDecoder {
public:
    FlacDecoder();
    ~FlacDecoder();
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;

    // Decodes dst.size() / 4 stereo samples from the bare frames in `src`, announced with `blockSize` samples per
    // channel per frame. `consumed` receives the payload bytes up to the end of the last frame used.
    bool decode(std::span<const uint8_t> src, std::span<uint8_t> dst, uint32_t blockSize, bool bigEndian,
                size_t& consumed);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

// The FLAC block size an encoder picks for `bytes` of samples: bytes / 4 halved until it is at most `limit`.
uint32_t flacBlockSize(uint32_t bytes, uint32_t limit);

}  // namespace orvane::chd::detail
