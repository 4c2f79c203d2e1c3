// Helpers shared by the fuzz targets: the input as a scratch file for readers that only open paths, and the input
// as an in-memory sector source.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <tessrin/disc/sector_source.h>

namespace orvane_fuzz {

// A per-process folder in memory-backed storage, so parallel fuzzing jobs never share files.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string path = "/dev/shm/orvane-fuzz-" + std::to_string(getpid());
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) path = "/tmp";
        return path;
    }();
    return folder;
}

inline bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The input's bytes as whole 2048-byte sectors; a trailing partial sector is dropped.
class MemorySource final : public tessrin::disc::detail::SectorSource {
public:
    MemorySource(const uint8_t* data, size_t size)
        : data_(data), count_(static_cast<uint32_t>(size / tessrin::disc::detail::kSectorBytes)) {}

    uint32_t sectorCount() const override { return count_; }

    bool readSector(uint32_t lba, uint8_t* out) override {
        if (lba >= count_) return false;
        std::memcpy(out, data_ + uint64_t{lba} * tessrin::disc::detail::kSectorBytes,
                    tessrin::disc::detail::kSectorBytes);
        return true;
    }

private:
    const uint8_t* data_;
    uint32_t count_;
};

}  // namespace orvane_fuzz
