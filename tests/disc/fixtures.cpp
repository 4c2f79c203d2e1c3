// Shared helpers of the disc tests: fixture paths, scratch folders, raw-track and ZSO generators.
#include "fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace disc_test {
namespace {

// Builds disc images in memory and puts them on disk, so that a reader's output can be compared
// with the image they came from. rawTrack wraps plain sectors through appendSector, while zsoOf
// cuts an image into a ZsoFile whose fields a test may still change before bytes() lays out
// header, index and blocks. Index entries can then be patched in the finished bytes with
// setZsoIndexEntry.
constexpr std::array<uint8_t, 12> kSync{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint32_t kRawBytes = 2352;
constexpr uint32_t kLeadInFrames = 150;
// Mode 2 Form 1 subheader: file 0, channel 0, submode "data", coding 0, written twice.
constexpr std::array<uint8_t, 8> kForm1Subheader{0, 0, 0x08, 0, 0, 0, 0x08, 0};
constexpr uint8_t kAudioByte = 0x5A;

// Packs two decimal digits into one byte, so 42 becomes 0x42; meant for 0 to 99 only.
uint8_t bcd(uint32_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

// One stored sector of `mode` for absolute frame `frame` carrying `userData` (2048 bytes).
void appendSector(Bytes& out, RawMode mode, uint32_t frame, const uint8_t* userData) {
    Bytes sector(kRawBytes, 0);
    std::copy(kSync.begin(), kSync.end(), sector.begin());
    const uint32_t address = frame + kLeadInFrames;
    // Minutes, seconds and frames at 75 frames a second: frame 0 gives address 150, stored as
    // 00:02:00, and frame 4350 gives 4500, stored as 01:00:00.
    sector[12] = bcd(address / 4500);
    sector[13] = bcd(address / 75 % 60);
    sector[14] = bcd(address % 75);
    sector[15] = mode == RawMode::Mode1_2352 ? 1 : 2;
    if (mode != RawMode::Mode1_2352) std::copy(kForm1Subheader.begin(), kForm1Subheader.end(), sector.begin() + 16);
    const uint32_t offset = mode == RawMode::Mode1_2352 ? 16 : 24;
    std::copy(userData, userData + kSector, sector.begin() + offset);
    // The 2336-byte form stores everything after the header.
    const auto first = sector.begin() + (mode == RawMode::Mode2_2336 ? 16 : 0);
    // Dropping the first 16 bytes of a full sector leaves 2336, with the user data at 8, as
    // userDataOffset reports.
    out.insert(out.end(), first, sector.end());
}

// Overwrites four bytes already in `out`, lowest first, without growing it: the caller must have
// sized it to at least at + 4.
void putLe32(Bytes& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::string fixture(const std::string& name) { return std::string(DISC_FIXTURE_DIR) + "/" + name; }

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // ASSERT leaves only this function, so the calling test runs on after a failed write.
    ASSERT_TRUE(out) << path;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

Bytes sectorOf(const Bytes& image, uint32_t lba) {
    const auto first = image.begin() + static_cast<std::ptrdiff_t>(size_t{lba} * kSector);
    return Bytes(first, first + kSector);
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "disc-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is taken from `pattern` after the call.
    // ASSERT macros cannot be used in a constructor.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

uint32_t userDataOffset(RawMode mode) {
    switch (mode) {
        case RawMode::Mode1_2352: return 16;
        case RawMode::Mode2_2352: return 24;
        case RawMode::Mode2_2336: return 8;
    }
    return 0;
}

uint32_t storedBytes(RawMode mode) { return mode == RawMode::Mode2_2336 ? 2336 : kRawBytes; }

Bytes rawTrack(const Bytes& image, RawMode mode, uint32_t pregapFrames, uint32_t audioFrames) {
    const uint32_t sectors = static_cast<uint32_t>(image.size() / kSector);
    Bytes out;
    out.reserve((size_t{pregapFrames} + sectors) * storedBytes(mode) + size_t{audioFrames} * kRawBytes);
    const Bytes silence(kSector, 0);
    for (uint32_t frame = 0; frame < pregapFrames; ++frame) appendSector(out, mode, frame, silence.data());
    for (uint32_t lba = 0; lba < sectors; ++lba) {
        // Addresses run on from the pregap: after 150 pregap frames, sector 0 is stamped 00:04:00.
        appendSector(out, mode, pregapFrames + lba, image.data() + size_t{lba} * kSector);
    }
    out.insert(out.end(), size_t{audioFrames} * kRawBytes, kAudioByte);
    return out;
}

Bytes ZsoFile::bytes() const {
    const size_t entries = blocks.size() + 1;
    // The index is reserved first and filled in as each block's position becomes known. Three
    // blocks need four entries, so their data starts at byte 40 or later.
    Bytes out(kZsoIndexOffset + entries * 4, 0);
    const char signature[] = "ZISO";
    std::copy(signature, signature + 4, out.begin());
    putLe32(out, 4, kZsoIndexOffset);
    putLe32(out, 8, static_cast<uint32_t>(imageBytes));
    putLe32(out, 12, static_cast<uint32_t>(imageBytes >> 32));
    putLe32(out, 16, blockSize);
    out[20] = 1;
    out[21] = alignShift;
    const size_t alignment = size_t{1} << alignShift;
    // Pads with zeros to the next multiple: with shift 4, 40 bytes become 48. Entries store
    // offsets shifted right, so an unaligned start would lose its low bits.
    auto align = [&] { out.resize((out.size() + alignment - 1) / alignment * alignment, 0); };
    for (size_t b = 0; b < blocks.size(); ++b) {
        align();
        putLe32(out, kZsoIndexOffset + b * 4,
                static_cast<uint32_t>(out.size() >> alignShift) | (blocks[b].plain ? 0x80000000u : 0));
        out.insert(out.end(), blocks[b].stored.begin(), blocks[b].stored.end());
    }
    align();
    // The extra entry gives the last block its end. The gap between two entries includes a block's
    // padding.
    putLe32(out, kZsoIndexOffset + blocks.size() * 4, static_cast<uint32_t>(out.size() >> alignShift));
    return out;
}

uint32_t zsoIndexEntry(const Bytes& file, size_t entry) {
    const size_t at = kZsoIndexOffset + entry * 4;
    return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 |
           uint32_t{file[at + 3]} << 24;
}

void setZsoIndexEntry(Bytes& file, size_t entry, uint32_t value) { putLe32(file, kZsoIndexOffset + entry * 4, value); }

// LZ4 sequence token: literal count in the high nibble; 15 means more count bytes follow, each 255 meaning "more".
Bytes lz4Literals(const Bytes& data) {
    Bytes out;
    size_t length = data.size();
    out.push_back(static_cast<uint8_t>(std::min<size_t>(length, 15) << 4));
    // 100 bytes give token 0xF0 and one count byte 85; 2048 bytes give seven 255s and then 248.
    if (length >= 15) {
        for (length -= 15; length >= 255; length -= 255) out.push_back(255);
        // A byte below 255 ends the count, so it is written even when it is 0, as for 15 literals.
        out.push_back(static_cast<uint8_t>(length));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

ZsoFile zsoOf(const Bytes& image, uint32_t blockSize, bool plain) {
    ZsoFile zso;
    zso.imageBytes = image.size();
    zso.blockSize = blockSize;
    for (size_t first = 0; first < image.size(); first += blockSize) {
        // The last block is zero-padded to full size while imageBytes keeps the true length: 9
        // sectors in 4096-byte blocks give 5 blocks, the fifth half padding.
        Bytes data(blockSize, 0);
        const size_t length = std::min<size_t>(blockSize, image.size() - first);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(first), length, data.begin());
        zso.blocks.push_back({plain ? data : lz4Literals(data), plain});
    }
    return zso;
}

}  // namespace disc_test
