// Choosing an image's format by its extension, and opening plain ISO and bare BIN files.
#include <filesystem>
#include <system_error>

#include "tessrin/disc/bin_source.h"
#include "tessrin/disc/disc.h"

namespace tessrin::disc::detail {
namespace {

constexpr uint32_t kRawSectorBytes = 2352;
// A Mode 1 raw sector: 12 sync bytes and a 4-byte header come before the user data.
constexpr uint32_t kMode1UserDataOffset = 16;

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
        result = {1, "The disc image cannot be opened."};
        return nullptr;
    }
    const bool raw = size % kSectorBytes != 0 && size % kRawSectorBytes == 0;
    auto source = std::make_unique<BinSource>();
    result = raw ? source->open(path, kRawSectorBytes, kMode1UserDataOffset, 0, 0)
                 : source->open(path, kSectorBytes, 0, 0, 0);
    if (result.code != 0) return nullptr;
    return source;
}

std::unique_ptr<SectorSource> openImage(const std::string& path, Result& result) {
    const std::string extension = upper(std::string(fileExtension(path)));
    if (extension == ".CUE") return openCue(path, result);
    if (extension == ".BIN" || extension == ".ISO") return openBin(path, result);
    return openChd(path, result);
}

}  // namespace tessrin::disc::detail
