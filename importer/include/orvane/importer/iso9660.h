// Strict reading of an ISO9660 file tree over a SectorSource: volume check, directory walk and root lookups.
#pragma once

#include <tessrin/disc/sector_source.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::importer {

using tessrin::disc::detail::SectorSource;

// A run of sectors holding a file's bytes.
struct Extent {
    uint32_t lba = 0;   // first sector
    uint32_t size = 0;  // length in bytes
};

// One regular file of the disc.
struct File {
    std::string path;  // relative to the disc root, components joined by "/", version suffix and trailing dot removed
    uint32_t lba = 0;  // first sector of the file's (first) extent
    uint64_t size = 0; // length in bytes, all extents together
    // Every extent in order for a file stored in several (over 4 GiB, for one); empty for a file of one extent.
    std::vector<Extent> extents{};
};

// The file's extents in order: its list, or the one extent at `lba` of `size` bytes.
std::vector<Extent> extentsOf(const File& file);

// The root directory's extent, taken from the primary volume descriptor.
struct RootDirectory {
    uint32_t lba = 0;
    uint32_t size = 0;
};

// The root directory of the primary volume descriptor at sector 16, or nothing when the source has no ISO9660
// volume (16 sectors or fewer, sector 16 unreadable, not type 1, or no "CD001" identifier).
std::optional<RootDirectory> checkVolume(SectorSource& source);

// Reads the ceil(size / 2048) sectors at `lba` into `buffer`, resized to exactly that many whole sectors.
// False, without reading, when the extent runs past the source's end; false at the first unreadable sector.
bool readExtent(SectorSource& source, uint32_t lba, uint32_t size, std::vector<uint8_t>& buffer);

// Appends every regular file below the directory at `lba` to `files`, depth first in record order; the extents of a
// file stored in several are joined into one entry. `prefix` is the directory's path followed by "/" (empty for the
// root, whose depth is 0). False on any malformed record, unsafe name (empty, "." or "..", a separator or a control
// byte after normalising), file and folder of the same name, unfinished run of extents, unreadable sector,
// directory larger than 8 MiB, tree deeper than 16 levels, two directories sharing a sector, or files holding more
// than twice the bytes of the sectors they cover together; `files` is then not to be used. Listing and copying the
// files cost time linear in the image's size whatever its records say.
bool walk(SectorSource& source, uint32_t lba, uint32_t size, const std::string& prefix, int depth,
          std::vector<File>& files);

// Position of the first file whose path equals `upperName` after ASCII upper-casing, or files.size() when none
// does. Only files of the root can match, since a plain name holds no "/".
std::size_t findFile(const std::vector<File>& files, std::string_view upperName);

}  // namespace orvane::importer
