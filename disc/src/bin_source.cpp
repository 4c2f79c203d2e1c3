// Raw image files read sector by sector, or a run at a time, with positioned reads.
#include "tessrin/disc/bin_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

#include "orvane/io/read_file.h"

namespace tessrin::disc::detail {
namespace {

// Raw sectors carry at most 304 bytes around their user data (2352 - 2048); a run reads them into this sink.
constexpr size_t kMaxGapBytes = 2352 - kSectorBytes;
// One user-data piece and one gap per sector, within the system's limit of pieces per call.
constexpr uint32_t kSectorsPerScatter = IOV_MAX / 2;

}  // namespace

BinSource::BinSource(int file, uint32_t stride, uint32_t dataOffset, uint64_t firstSector, uint32_t count)
    : file_(file), stride_(stride), dataOffset_(dataOffset), firstSector_(firstSector), count_(count) {
    // The import reads the image front to back; a larger read-ahead window serves that pattern.
    ::posix_fadvise(file_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

BinSource::~BinSource() { ::close(file_); }

std::unique_ptr<BinSource> BinSource::open(const std::string& path, uint32_t sectorStride, uint32_t userDataOffset,
                                           uint64_t first, uint64_t endSector, Result& result) {
    const int file = orvane::io::openForReading(path);
    if (file < 0) {
        result = resultOf(Failure::cannotOpen);
        return nullptr;
    }
    const auto refuse = [file, &result](Failure failure) {
        ::close(file);
        result = resultOf(failure);
        return nullptr;
    };
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || sectorStride == 0) {
        return refuse(Failure::cannotRead);
    }
    uint64_t stored = static_cast<uint64_t>(info.st_size) / sectorStride;
    if (endSector != 0 && endSector < stored) stored = endSector;
    if (stored <= first) return refuse(Failure::emptyOrMismatched);
    result = {};
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(stored - first, UINT32_MAX));
    return std::unique_ptr<BinSource>(new BinSource(file, sectorStride, userDataOffset, first, count));
}

uint64_t BinSource::storedOffset(uint32_t lba) const { return (firstSector_ + lba) * stride_ + dataOffset_; }

bool BinSource::readSector(uint32_t lba, uint8_t* out) {
    return lba < count_ && orvane::io::readFullyAt(file_, {out, kSectorBytes}, storedOffset(lba));
}

bool BinSource::readSectors(uint32_t lba, uint32_t runLength, uint8_t* out) {
    if (runLength == 0) return true;
    if (lba >= count_) return false;
    const uint32_t available = std::min(runLength, count_ - lba);
    const bool whole = available == runLength;

    if (stride_ == kSectorBytes) {
        if (orvane::io::readFullyAt(file_, {out, size_t{available} * kSectorBytes}, storedOffset(lba))) return whole;
        return SectorSource::readSectors(lba, runLength, out);
    }
    if (stride_ < kSectorBytes || stride_ - kSectorBytes > kMaxGapBytes) {
        return SectorSource::readSectors(lba, runLength, out);
    }

    // Raw sectors: the user data goes straight into `out`, the bytes between two sectors' user data into `gap`.
    std::array<uint8_t, kMaxGapBytes> gap;
    std::array<iovec, kSectorsPerScatter * 2> pieces;
    const size_t gapBytes = stride_ - kSectorBytes;
    for (uint32_t done = 0; done < available;) {
        const uint32_t n = std::min(available - done, kSectorsPerScatter);
        int used = 0;
        for (uint32_t i = 0; i < n; ++i) {
            pieces[used++] = {out + size_t{done + i} * kSectorBytes, kSectorBytes};
            if (i + 1 < n && gapBytes != 0) pieces[used++] = {gap.data(), gapBytes};
        }
        const size_t want = size_t{n} * stride_ - gapBytes;
        const ssize_t got = ::preadv(file_, pieces.data(), used, static_cast<off_t>(storedOffset(lba + done)));
        if (got < 0 || static_cast<size_t>(got) != want) {
            // Let single reads find the first bad sector, so the outcome is exactly theirs.
            return SectorSource::readSectors(lba + done, runLength - done, out + size_t{done} * kSectorBytes);
        }
        done += n;
    }
    return whole;
}

}  // namespace tessrin::disc::detail
