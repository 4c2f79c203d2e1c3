// Strict ISO9660 reading: any malformed record anywhere fails the whole listing, so no partial list is ever used.
#include "orvane/importer/iso9660.h"

#include <tessrin/disc/disc.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <unordered_set>

namespace orvane::importer {
namespace {

using tessrin::disc::detail::kSectorBytes;

constexpr uint32_t kVolumeDescriptorSector = 16;
constexpr uint32_t kMaxDirectoryBytes = 8u << 20;
constexpr int kMaxDepth = 16;
constexpr std::size_t kMinRecordBytes = 34;
constexpr uint8_t kDirectoryFlag = 0x02;
// Set on every extent of a file stored in several extents except its last.
constexpr uint8_t kMoreExtentsFlag = 0x80;

uint32_t readLe32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Directory record layout (little-endian halves of the both-endian fields):
//   0 record length | 2..5 extent | 10..13 data length | 25 flags | 32 identifier length | 33.. identifier

// Drops the ";version" suffix and then one trailing dot.
std::string normaliseName(std::string_view identifier) {
    std::string name(identifier.substr(0, identifier.find(';')));
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name;
}

// A name that could leave its directory, could not be created as given, or could forge lines of the importer's
// line protocol: empty, "." or "..", a separator, or a control byte (NUL, which the file system would cut the name
// at, and line feeds among them).
bool isUnsafeName(std::string_view name) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    return name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
           std::any_of(name.begin(), name.end(), control);
}

class TreeWalker {
public:
    TreeWalker(SectorSource& source, std::vector<File>& files) : source_(source), files_(files) {}

    bool listDirectory(uint32_t lba, uint32_t size, const std::string& prefix, int depth) {
        if (size > kMaxDirectoryBytes || depth > kMaxDepth) {
            return false;
        }
        // Real discs never share a sector between two directories. Refusing any overlap stops crafted loops from
        // listing without end, and bounds the bytes listed by the image's size: directories that overlap by all
        // but a sector would otherwise list the image's records once per directory.
        if (size > 0 && !claimSectors(lba, size)) {
            return false;
        }
        std::vector<uint8_t> buffer;
        if (!readExtent(source_, lba, size, buffer)) {
            return false;
        }
        std::size_t offset = 0;
        while (offset < size) {
            const std::size_t length = buffer[offset];
            if (length == 0) {
                offset = (offset / kSectorBytes + 1) * kSectorBytes;
                continue;
            }
            if (length < kMinRecordBytes || length > buffer.size() - offset) {
                return false;
            }
            const uint8_t* record = buffer.data() + offset;
            offset += length;
            const std::size_t identifierLength = record[32];
            if (identifierLength + 33 > length) {
                return false;
            }
            const std::string_view identifier(reinterpret_cast<const char*>(record + 33), identifierLength);
            if (identifierLength == 1 && (identifier[0] == '\0' || identifier[0] == '\1')) {
                continue;
            }
            const std::string name = normaliseName(identifier);
            if (isUnsafeName(name)) {
                return false;
            }
            const Extent extent{readLe32(record + 2), readLe32(record + 10)};
            const uint8_t flags = record[25];
            const bool listed = (flags & kDirectoryFlag) != 0 ? addDirectory(extent, prefix + name, depth)
                                                              : addFile(extent, prefix + name, flags);
            if (!listed) {
                return false;
            }
        }
        // The last extent of a file comes in the same directory as its others.
        return !continuing_;
    }

private:
    // Marks the sectors of a directory as listed; false when any of them already was.
    bool claimSectors(uint32_t lba, uint32_t size) {
        const uint64_t end = uint64_t{lba} + (uint64_t{size} + kSectorBytes - 1) / kSectorBytes;
        const auto next = listed_.upper_bound(lba);
        if (next != listed_.end() && next->first < end) {
            return false;
        }
        if (next != listed_.begin() && std::prev(next)->second > lba) {
            return false;
        }
        listed_.emplace(lba, end);
        return true;
    }

    bool addDirectory(Extent extent, const std::string& path, int depth) {
        // A folder beside a file of the same name cannot be created; neither can a folder in several extents.
        if (continuing_ || filePaths_.count(path) != 0) {
            return false;
        }
        folderPaths_.insert(path);
        return listDirectory(extent.lba, extent.size, path + "/", depth + 1);
    }

    // Extents of one file come as consecutive records of the same name, all but the last flagged; they are joined
    // in record order into one file.
    bool addFile(Extent extent, const std::string& path, uint8_t flags) {
        const bool more = (flags & kMoreExtentsFlag) != 0;

        if (continuing_) {
            File& file = files_.back();
            if (file.path != path) {
                return false;
            }
            file.extents.push_back(extent);
            file.size += extent.size;
        } else {
            if (folderPaths_.count(path) != 0) {
                return false;
            }
            filePaths_.insert(path);
            files_.push_back(File{path, extent.lba, extent.size, {}});
            if (more) {
                files_.back().extents.push_back(extent);
            }
        }
        continuing_ = more;
        return true;
    }

    SectorSource& source_;
    std::vector<File>& files_;
    std::map<uint32_t, uint64_t> listed_;  // first sector of each listed directory, and the sector after it
    // Hashed: in a deep tree every path shares a long prefix, which ordered sets compare again at each level.
    std::unordered_set<std::string> folderPaths_;
    std::unordered_set<std::string> filePaths_;
    bool continuing_ = false;
};

}  // namespace

std::optional<RootDirectory> checkVolume(SectorSource& source) {
    // Primary volume descriptor: 0 type (1) | 1..5 "CD001" | 156.. root directory record (extent at 158,
    // data length at 166).
    std::array<uint8_t, kSectorBytes> sector{};
    if (source.sectorCount() <= kVolumeDescriptorSector || !source.readSector(kVolumeDescriptorSector, sector.data())) {
        return std::nullopt;
    }
    static constexpr std::array<uint8_t, 6> kPrimaryDescriptor = {1, 'C', 'D', '0', '0', '1'};
    if (!std::equal(kPrimaryDescriptor.begin(), kPrimaryDescriptor.end(), sector.begin())) {
        return std::nullopt;
    }
    return RootDirectory{readLe32(&sector[158]), readLe32(&sector[166])};
}

bool readExtent(SectorSource& source, uint32_t lba, uint32_t size, std::vector<uint8_t>& buffer) {
    const uint64_t sectors = (uint64_t{size} + kSectorBytes - 1) / kSectorBytes;
    if (uint64_t{lba} + sectors > source.sectorCount()) {
        return false;
    }
    buffer.assign(sectors * kSectorBytes, 0);
    for (uint64_t i = 0; i < sectors; ++i) {
        if (!source.readSector(static_cast<uint32_t>(lba + i), buffer.data() + i * kSectorBytes)) {
            return false;
        }
    }
    return true;
}

// Files may share sectors (hard links do), but records that all name the same sectors would make a small image
// copy its bytes once per record: the files together may hold at most twice the bytes of the sectors they cover.
bool sharesFewSectors(const std::vector<File>& files) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;  // first sector, sector after the last
    uint64_t total = 0;
    for (const File& file : files) {
        total += file.size;
        for (const Extent& extent : extentsOf(file)) {
            if (extent.size != 0) {
                spans.emplace_back(extent.lba, uint64_t{extent.lba} + (uint64_t{extent.size} + kSectorBytes - 1) /
                                                                         kSectorBytes);
            }
        }
    }
    std::sort(spans.begin(), spans.end());
    uint64_t covered = 0;
    uint64_t reached = 0;
    for (const auto& [first, end] : spans) {
        covered += end - std::max(first, std::min(reached, end));
        reached = std::max(reached, end);
    }
    return total <= 2 * covered * kSectorBytes;
}

bool walk(SectorSource& source, uint32_t lba, uint32_t size, const std::string& prefix, int depth,
          std::vector<File>& files) {
    return TreeWalker(source, files).listDirectory(lba, size, prefix, depth) && sharesFewSectors(files);
}

std::vector<Extent> extentsOf(const File& file) {
    if (!file.extents.empty()) {
        return file.extents;
    }
    return {Extent{file.lba, static_cast<uint32_t>(file.size)}};
}

std::size_t findFile(const std::vector<File>& files, std::string_view upperName) {
    const auto matches = [upperName](const File& file) {
        return file.path.size() == upperName.size() && tessrin::disc::detail::upper(file.path) == upperName;
    };
    return static_cast<std::size_t>(std::find_if(files.begin(), files.end(), matches) - files.begin());
}

}  // namespace orvane::importer
