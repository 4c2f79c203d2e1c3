// Choosing an image's format by its extension, and opening plain ISO and bare BIN files.
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tessrin/disc/bin_source.h"
#include "tessrin/disc/disc.h"

namespace tessrin::disc::detail {
namespace {

constexpr uint32_t kRawSectorBytes = 2352;
constexpr uint32_t kVolumeDescriptorSector = 16;

struct Layout {
    uint32_t stride;
    uint32_t dataOffset;
    bool operator==(const Layout&) const = default;
};

// How a bare image may store its sectors: plain 2048-byte sectors; raw 2352-byte sectors with the user data after
// 12 sync and 4 header bytes (Mode 1) or 8 more subheader bytes (Mode 2 Form 1); 2336-byte Mode 2 sectors, which
// start at the subheader.
constexpr std::array<Layout, 4> kLayouts{{{2048, 0}, {2352, 16}, {2352, 24}, {2336, 8}}};

// The layout the file size suggests: raw Mode 1 when the size is a multiple of 2352 only, else 2048-byte sectors.
Layout layoutBySize(uintmax_t size) {
    return size % kSectorBytes != 0 && size % kRawSectorBytes == 0 ? kLayouts[1] : kLayouts[0];
}

// True when disc sector 16 read with `layout` carries the ISO9660 standard identifier.
bool showsVolumeDescriptor(const std::string& path, Layout layout) {
    Result ignored;
    const auto probe = BinSource::open(path, layout.stride, layout.dataOffset, 0, 0, ignored);
    std::array<uint8_t, kSectorBytes> sector{};
    return probe != nullptr && probe->readSector(kVolumeDescriptorSector, sector.data()) &&
           std::memcmp(&sector[1], "CD001", 5) == 0;
}

// The size's layout when its sector 16 is a volume descriptor (so every image read correctly before stays as it
// was), else the first layout that shows one, else the size's layout.
Layout probeLayout(const std::string& path, uintmax_t size) {
    const Layout bySize = layoutBySize(size);
    if (showsVolumeDescriptor(path, bySize)) return bySize;
    for (const Layout& layout : kLayouts) {
        if (layout != bySize && showsVolumeDescriptor(path, layout)) return layout;
    }
    return bySize;
}

}  // namespace

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string_view fileExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::unique_ptr<SectorSource> openBin(const std::string& path, Result& result) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        result = resultOf(Failure::cannotOpen);
        return nullptr;
    }
    const Layout layout = probeLayout(path, size);
    return BinSource::open(path, layout.stride, layout.dataOffset, 0, 0, result);
}

std::unique_ptr<SectorSource> openImage(const std::string& path, Result& result) {
    // A FIFO or device would make the readers below wait for data that may never come.
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        result = resultOf(Failure::cannotOpen);
        return nullptr;
    }
    const std::string extension = upper(std::string(fileExtension(path)));
    if (extension == ".CUE") return openCue(path, result);
    if (extension == ".BIN" || extension == ".ISO") return openBin(path, result);
    return openChd(path, result);
}

}  // namespace tessrin::disc::detail
