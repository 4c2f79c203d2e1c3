// The choice of image format: first by extension, then by the file's first bytes.
#include "tessrin/disc/open_source.h"

#include <tessrin/disc/disc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "tessrin/disc/zso_source.h"

namespace tessrin::disc::detail {
namespace {

constexpr std::array<char, 4> kZsoSignature{'Z', 'I', 'S', 'O'};
constexpr std::array<char, 8> kChdSignature{'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};

// First bytes of compressed formats that no reader here understands: CSO, DAX and JSO disc images, and archives.
// Read as a plain image they would only be called a disc without a file system.
constexpr std::string_view kUnreadSignatures[] = {
    {"CISO", 4}, {"DAX\0", 4}, {"JISO", 4}, {"\x1F\x8B", 2}, {"BZh", 3}, {"\xFD" "7zXZ\0", 6},
    {"PK\3\4", 4}, {"7z\xBC\xAF\x27\x1C", 6}, {"Rar!", 4}, {"\x28\xB5\x2F\xFD", 4},
};

// The file's first 8 bytes; zeros where the file is shorter or unreadable.
std::array<char, 8> firstBytes(const std::string& path) {
    std::array<char, 8> bytes{};
    std::ifstream file(path, std::ios::binary);
    file.read(bytes.data(), bytes.size());
    return bytes;
}

std::unique_ptr<SectorSource> openByExtension(const std::string& path, tessrin::disc::Result& result) {
    const std::string extension = upper(std::string(fileExtension(path)));
    if (extension == ".ZSO") return ZsoSource::open(path, result);
    if (extension == ".ISO" || extension == ".BIN" || extension == ".CUE" || extension == ".CHD") {
        return openImage(path, result);
    }
    return nullptr;
}

bool startsWith(const std::array<char, 8>& bytes, std::string_view signature) {
    return std::equal(signature.begin(), signature.end(), bytes.begin());
}

std::unique_ptr<SectorSource> openByContent(const std::string& path, tessrin::disc::Result& result) {
    const std::array<char, 8> bytes = firstBytes(path);
    if (std::memcmp(bytes.data(), kZsoSignature.data(), kZsoSignature.size()) == 0) return ZsoSource::open(path, result);
    if (bytes == kChdSignature) return openChd(path, result);
    const auto unread = [&bytes](std::string_view signature) { return startsWith(bytes, signature); };
    if (std::any_of(std::begin(kUnreadSignatures), std::end(kUnreadSignatures), unread)) {
        result = {2, "This file is compressed in a format that is not read here (CSO, DAX, JSO or an archive)."};
        return nullptr;
    }
    return openBin(path, result);
}

// A FIFO or device would block the first read, possibly for ever; only regular files (or links to them) are images.
bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::unique_ptr<SectorSource> openSource(const std::string& path, tessrin::disc::Result& result) {
    if (!isRegularFile(path)) {
        result = tessrin::disc::resultOf(tessrin::disc::Failure::cannotOpen);
        return nullptr;
    }
    if (auto source = openByExtension(path, result)) return source;
    return openByContent(path, result);
}

}  // namespace tessrin::disc::detail
