// The importer's choice of image format: first by extension, then by the file's first bytes.
#include "orvane/importer/open_source.h"

#include <tessrin/disc/disc.h>

#include <array>
#include <cstring>
#include <fstream>

#include "orvane/importer/zso_source.h"

namespace orvane::importer {
namespace {

namespace disc = tessrin::disc::detail;

constexpr std::array<char, 4> kZsoSignature{'Z', 'I', 'S', 'O'};
constexpr std::array<char, 8> kChdSignature{'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};

// Changes ASCII letters only, whatever the locale: ".ZsO" becomes ".zso", while bytes outside A-Z,
// such as those of UTF-8 text, stay as they are.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The file's first 8 bytes; zeros where the file is shorter or unreadable.
std::array<char, 8> firstBytes(const std::string& path) {
    // The zeros must be set here: a failed open or short read raises no exception and leaves the
    // remaining bytes untouched.
    std::array<char, 8> bytes{};
    std::ifstream file(path, std::ios::binary);
    file.read(bytes.data(), bytes.size());
    return bytes;
}

// Null means an unlisted extension or an opener that returned null; `openSource` treats both
// alike.
std::unique_ptr<disc::SectorSource> openByExtension(const std::string& path, tessrin::disc::Result& result) {
    const std::string extension = lower(std::string(disc::fileExtension(path)));
    if (extension == ".zso") return ZsoSource::open(path);
    if (extension == ".iso" || extension == ".bin" || extension == ".cue" || extension == ".chd") {
        return disc::openImage(path, result);
    }
    return nullptr;
}

std::unique_ptr<disc::SectorSource> openByContent(const std::string& path, tessrin::disc::Result& result) {
    const std::array<char, 8> bytes = firstBytes(path);
    // Compares four bytes only, since bytes 4 to 7 of a ZSO header hold the index offset, which
    // varies.
    if (std::memcmp(bytes.data(), kZsoSignature.data(), kZsoSignature.size()) == 0) return ZsoSource::open(path);
    if (bytes == kChdSignature) return disc::openChd(path, result);
    // Without a signature, even an empty or unreadable file ends up here.
    return disc::openBin(path, result);
}

}  // namespace

// `result` stays local, so callers learn of failure only through null.
std::unique_ptr<disc::SectorSource> openSource(const std::string& path) {
    tessrin::disc::Result result;
    if (auto source = openByExtension(path, result)) return source;
    return openByContent(path, result);
}

}  // namespace orvane::importer
