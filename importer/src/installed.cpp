// The installed-disc check: the boot executable in a disc folder must match the genuine one by length and SHA-256.
#include "orvane/importer/disc_import.h"
#include "orvane/importer/sha256.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef ORVANE_BOOT_SIZE
#error "ORVANE_BOOT_SIZE (length of the genuine boot executable) must be defined by the build"
#endif
#ifndef ORVANE_BOOT_SHA256
#error "ORVANE_BOOT_SHA256 (digest of the genuine boot executable) must be defined by the build"
#endif

namespace {

// The C entry point builds one file path from the folder, streams that file through Sha256 in
// pieces while counting its bytes, and answers 1 only when both count and digest match the build's
// values. A null folder, a file that cannot be opened or an exception gives 0.
constexpr uint64_t kBootSize = ORVANE_BOOT_SIZE;
constexpr char kBootSha256[] = ORVANE_BOOT_SHA256;
constexpr std::size_t kReadBufferBytes = 65536;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool holdsGenuineBootExecutable(const char* discFolder) {
    const std::string path = std::string(discFolder) + "/SLUS_298.76";
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    // Only a file of the genuine length is read, so the check costs the same whatever the disc put there.
    struct stat status {};
    if (!file || ::fstat(::fileno(file.get()), &status) != 0 || static_cast<uint64_t>(status.st_size) != kBootSize) {
        return false;
    }
    orvane::importer::Sha256 digest;
    std::vector<char> buffer(kReadBufferBytes);
    uint64_t length = 0;
    while (!std::feof(file.get()) && !std::ferror(file.get())) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        digest.update(buffer.data(), got);
        length += got;
    }
    const std::string hex = digest.finishHex();
    return length == kBootSize && hex == kBootSha256;
}

}  // namespace

extern "C" int orvane_disc_installed(const char* discFolder) noexcept {
    if (discFolder == nullptr) {
        return 0;
    }
    // An exception leaving this noexcept function would terminate the process.
    try {
        return holdsGenuineBootExecutable(discFolder) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
