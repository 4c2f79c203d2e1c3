// Read-only access to CHD ("MComprHD") container files: header, metadata entries and decompressed hunks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace orvane::chd {

// The closed list of outcomes; names say what was wrong with the input or the call.
#define ORVANE_CHD_ERRORS(ITEM)                                                   \
    ITEM(none, "no error")                                                        \
    ITEM(cannotOpen, "the file cannot be opened")                                 \
    ITEM(notChd, "the file is not a CHD file")                                    \
    ITEM(unsupportedVersion, "the CHD container version is not supported")        \
    ITEM(requiresParent, "the CHD file needs a parent CHD file")                  \
    ITEM(unsupportedCompression, "the CHD file uses an unsupported compression")  \
    ITEM(invalidFile, "the CHD file is damaged or invalid")                       \
    ITEM(readError, "the CHD file is truncated or cannot be read")                \
    ITEM(decompressionError, "a hunk of the CHD file does not decompress")        \
    ITEM(hunkOutOfRange, "the hunk number is out of range")                       \
    ITEM(bufferTooSmall, "the output buffer is smaller than one hunk")            \
    ITEM(metadataNotFound, "the metadata entry does not exist")

#define ORVANE_CHD_ENUM_ITEM(name, text) name,
enum class Error : uint8_t { ORVANE_CHD_ERRORS(ORVANE_CHD_ENUM_ITEM) };
#undef ORVANE_CHD_ENUM_ITEM

// A lower-case English description of `error`.
const char* toString(Error error);

// Packs a four-character code the way CHD stores tags: 'CHT2' -> 0x43485432.
constexpr uint32_t makeTag(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

struct Header {
    uint32_t version = 0;       // container version: 3, 4 or 5
    uint32_t hunkBytes = 0;     // decompressed bytes of every hunk
    uint32_t unitBytes = 0;     // bytes of one unit (CD frame, disk sector, ...)
    uint32_t hunkCount = 0;
    uint64_t unitCount = 0;
    uint64_t logicalBytes = 0;  // size of the image the file represents
};

// One open CHD file. Images that need a parent file are refused at open.
// Not thread-safe: reading uses per-file scratch buffers and codec state.
class Image {
public:
    // Opens `path` read-only and checks its header, map and metadata chain. On failure `out` is left null.
    static Error open(const std::string& path, std::unique_ptr<Image>& out);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const Header& header() const;

    // Copies the data of the `index`-th metadata entry tagged `tag` (in chain order) into `out`, cut to its
    // size; `length` receives the entry's full length. metadataNotFound when there is no such entry.
    Error readMetadata(uint32_t tag, uint32_t index, std::span<uint8_t> out, uint32_t& length);

    // Decompresses hunk `hunk` into the first hunkBytes bytes of `out`; nothing wrong is ever handed out: a
    // hunk whose stored checksum does not match its data is a decompressionError.
    Error readHunk(uint64_t hunk, std::span<uint8_t> out);

private:
    struct State;
    explicit Image(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace orvane::chd
