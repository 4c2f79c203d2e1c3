// FLAC frames of 16-bit stereo decoded with libFLAC behind a synthesized stream header.
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "codec.h"

namespace orvane::chd::detail {

// libFLAC decodes only whole streams: the bare frames are served behind a 42-byte "fLaC" signature and
// STREAMINFO block (44100 Hz, 2 channels, 16 bits, unknown length), and the decoded samples land in `out`.
struct FlacDecoder::Stream {
    static constexpr size_t kPrefixBytes = 42;

    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    std::array<uint8_t, kPrefixBytes> prefix{};
    // Borrowed, like `out`, from the caller of decode and used only while that call runs.
    std::span<const uint8_t> payload;
    size_t position = 0;  // in prefix + payload
    std::span<uint8_t> out;
    size_t samplesDone = 0;  // per channel
    bool bigEndian = false;
    bool failed = false;

    ~Stream() {
        if (decoder != nullptr) FLAC__stream_decoder_delete(decoder);
    }

    void writePrefix(uint32_t blockSize) {
        // 0x80 marks a STREAMINFO block that is also the last metadata block, and 0x22 is its
        // length of 34, so 4 + 4 + 34 gives the 42 prefix bytes.
        static constexpr std::array<uint8_t, 8> kHead = {'f', 'L', 'a', 'C', 0x80, 0x00, 0x00, 0x22};
        // Packed fields: the 20 bits 0x0AC44 are 44100, the next three bits 001 mean 2 channels,
        // 01111 means 16 bits, and the zero sample count means unknown.
        static constexpr std::array<uint8_t, 8> kFormat = {0x0A, 0xC4, 0x42, 0xF0, 0, 0, 0, 0};
        prefix.fill(0);
        std::copy(kHead.begin(), kHead.end(), prefix.begin());
        // Minimum and maximum block size get the same value; 2352 is stored as 09 30 in both. The
        // frame sizes and MD5 stay zero, which FLAC reads as unknown.
        for (size_t at : {size_t(8), size_t(10)}) {
            prefix[at] = uint8_t(blockSize >> 8);
            prefix[at + 1] = uint8_t(blockSize);
        }
        std::copy(kFormat.begin(), kFormat.end(), prefix.begin() + 18);
    }

    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* client) {
        auto& self = *static_cast<Stream*>(client);
        const size_t total = kPrefixBytes + self.payload.size();
        size_t copied = 0;
        // One request may straddle both sources: with a 1000-byte payload, a request for 8192
        // bytes at position 0 copies 42, then 1000, and reports 1042.
        while (copied < *bytes && self.position < total) {
            const bool inPrefix = self.position < kPrefixBytes;
            const uint8_t* from = inPrefix ? self.prefix.data() + self.position
                                           : self.payload.data() + (self.position - kPrefixBytes);
            const size_t available = inPrefix ? kPrefixBytes - self.position : total - self.position;
            const size_t count = std::min(available, *bytes - copied);
            std::memcpy(buffer + copied, from, count);
            copied += count;
            self.position += count;
        }
        *bytes = copied;
        return copied == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                           : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    // libFLAC needs this callback to work out the decode position, from which decode derives
    // `consumed`.
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client) {
        *offset = static_cast<Stream*>(client)->position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const channels[], void* client) {
        auto& self = *static_cast<Stream*>(client);
        // Each frame carries its own format, whatever the prefix announced, and the loop below
        // reads exactly two channels.
        if (frame->header.channels != 2 || frame->header.bits_per_sample != 16) {
            self.failed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        // The last frame may hold more samples than `out` has room for; the surplus is dropped.
        const size_t wanted = self.out.size() / 4 - self.samplesDone;
        const size_t count = std::min<size_t>(frame->header.blocksize, wanted);
        uint8_t* at = self.out.data() + self.samplesDone * 4;
        for (size_t i = 0; i < count; ++i) {
            for (const FLAC__int32* channel : {channels[0], channels[1]}) {
                // The cast keeps the two's complement bits: -2 becomes 0xFFFE, written FF FE in
                // big-endian order and FE FF otherwise.
                const auto sample = uint16_t(channel[i]);
                at[0] = uint8_t(self.bigEndian ? sample >> 8 : sample);
                at[1] = uint8_t(self.bigEndian ? sample : sample >> 8);
                at += 2;
            }
        }
        self.samplesDone += count;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // libFLAC may resynchronise and carry on after an error, so the flag is what makes decode give
    // up.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
        static_cast<Stream*>(client)->failed = true;
    }
};

FlacDecoder::FlacDecoder() : stream_(std::make_unique<Stream>()) {}
FlacDecoder::~FlacDecoder() = default;

bool FlacDecoder::decode(std::span<const uint8_t> src, std::span<uint8_t> dst, uint32_t blockSize, bool bigEndian,
                         size_t& consumed) {
    Stream& s = *stream_;
    // FLAC allows blocks of 16 to 65535 samples, and the prefix has 16 bits for the size.
    if (s.decoder == nullptr || blockSize < 16 || blockSize > 65535) return false;
    s.writePrefix(blockSize);
    s.payload = src;
    s.position = 0;
    s.out = dst;
    s.samplesDone = 0;
    s.bigEndian = bigEndian;
    s.failed = false;
    // Settings are accepted only before the decoder is initialised.
    FLAC__stream_decoder_set_md5_checking(s.decoder, false);
    if (FLAC__stream_decoder_init_stream(s.decoder, &Stream::read, nullptr, &Stream::tell, nullptr, nullptr,
                                         &Stream::write, nullptr, &Stream::error,
                                         &s) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    const size_t wanted = dst.size() / 4;
    bool ok = FLAC__stream_decoder_process_until_end_of_metadata(s.decoder);
    // A single call may yield no samples, hence the loop. The state is tested first because
    // process_single also succeeds at the end of the stream, which would loop forever on short
    // input.
    while (ok && !s.failed && s.samplesDone < wanted) {
        ok = FLAC__stream_decoder_get_state(s.decoder) != FLAC__STREAM_DECODER_END_OF_STREAM &&
             FLAC__stream_decoder_process_single(s.decoder);
    }
    FLAC__uint64 position = 0;
    // The position is where the last decoded frame ends, not how far libFLAC has read ahead. It
    // counts the prefix, so 1042 means 1000 payload bytes. It must be queried before finish
    // discards the buffered input.
    ok = ok && !s.failed && s.samplesDone == wanted && FLAC__stream_decoder_get_decode_position(s.decoder, &position) &&
         position >= Stream::kPrefixBytes && position - Stream::kPrefixBytes <= src.size();
    if (ok) consumed = size_t(position - Stream::kPrefixBytes);
    // Runs after failed decodes too, returning the decoder to the uninitialised state that the
    // next init_stream call requires.
    FLAC__stream_decoder_finish(s.decoder);
    return ok;
}

}  // namespace orvane::chd::detail
