// Shared helpers of the disc tests: fixture paths, scratch folders, raw-track and ZSO generators.
#pragma once

#include <tessrin/disc/sector_source.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace disc_test {

using Bytes = std::vector<uint8_t>;
using tessrin::disc::Result;
using tessrin::disc::detail::SectorSource;

inline constexpr uint32_t kSector = 2048;

// What the raw-file source reports when it cannot open an image.
inline constexpr char kCannotOpen[] = "The disc image cannot be opened.";
inline constexpr char kCannotRead[] = "The disc image cannot be read.";
inline constexpr char kEmpty[] = "The disc image is empty or the cue sheet does not match it.";

// A fixture image made by a real tool in the build: "xorriso.iso", "genisoimage.iso", "maxcso.zso", "maxcso-8k.zso".
std::string fixture(const std::string& name);

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);

// Sector `lba` of a plain 2048-byte image held in memory.
Bytes sectorOf(const Bytes& image, uint32_t lba);

// A folder of its own for one test, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Layouts of a stored CD sector, as a cue sheet names them.
enum class RawMode { Mode1_2352, Mode2_2352, Mode2_2336 };

// Turns a plain image into a raw data track with sync pattern, BCD address header (2-second lead-in counted) and
// Mode 2 Form 1 subheaders as the mode requires; EDC/ECC bytes are left zero. `pregapFrames` empty data frames
// come first and `audioFrames` frames of 2352 audio bytes are appended (a following audio track in the same file).
Bytes rawTrack(const Bytes& image, RawMode mode, uint32_t pregapFrames = 0, uint32_t audioFrames = 0);

// Position of the user data inside a stored sector of `mode`, and the stored sector's size.
uint32_t userDataOffset(RawMode mode);
uint32_t storedBytes(RawMode mode);

// A ZSO file put together block by block, for images that a real tool would never write.
struct ZsoBlock {
    Bytes stored;
    bool plain = false;
};

struct ZsoFile {
    uint64_t imageBytes = 0;
    uint32_t blockSize = kSector;
    uint8_t alignShift = 0;
    std::vector<ZsoBlock> blocks;

    // Header, index (blocks + 1 entries) and the blocks, each starting on the alignment.
    Bytes bytes() const;
};

// Byte position of index entry `entry` in a file made by ZsoFile::bytes.
inline constexpr size_t kZsoIndexOffset = 24;
uint32_t zsoIndexEntry(const Bytes& file, size_t entry);
void setZsoIndexEntry(Bytes& file, size_t entry, uint32_t value);

// A raw LZ4 block holding `data` as literals only (a valid block that any decoder must accept).
Bytes lz4Literals(const Bytes& data);

// A ZsoFile of `image` cut into blocks of `blockSize`, every block stored as LZ4 literals, or plain when `plain`.
ZsoFile zsoOf(const Bytes& image, uint32_t blockSize, bool plain = false);

}  // namespace disc_test
