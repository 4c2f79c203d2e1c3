// The one interface every disc image format is read through: numbered 2048-byte user-data sectors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tessrin::disc {

// What an opening function reports: code 0 is success, any other code comes with a sentence.
//   1 the file cannot be opened
//   2 the file is not of the expected format or version
//   3 the image holds no usable data track
//   5 the image is damaged, incomplete or does not match its description
struct Result {
    int32_t code = 0;
    std::string message;
};

// The disc library's closed list of opening failures: name, code, sentence.
#define TESSRIN_DISC_FAILURES(ITEM)                                                                  \
    ITEM(cannotOpen, 1, "The disc image cannot be opened.")                                          \
    ITEM(cannotRead, 5, "The disc image cannot be read.")                                            \
    ITEM(emptyOrMismatched, 5, "The disc image is empty or the cue sheet does not match it.")        \
    ITEM(cueWithoutDataTrack, 3, "This cue sheet has no data track.")                                \
    ITEM(cueFirstTrackNotData, 3, "The first track of this cue sheet is not a data track.")          \
    ITEM(notChd, 2, "This file is not a CHD disc image.")                                            \
    ITEM(chdVersionUnsupported, 2, "This CHD file uses an unsupported version.")                     \
    ITEM(chdNeedsParent, 5, "This CHD needs a parent CHD file, which is not supported.")             \
    ITEM(chdDamaged, 5, "The CHD file is damaged or incomplete.")                                    \
    ITEM(chdHeaderInvalid, 5, "The CHD file header is invalid.")                                     \
    ITEM(chdNotCdOrDvd, 3, "This CHD is not a CD or DVD image.")

#define TESSRIN_DISC_FAILURE_NAME(name, code, sentence) name,
enum class Failure : uint8_t { TESSRIN_DISC_FAILURES(TESSRIN_DISC_FAILURE_NAME) };
#undef TESSRIN_DISC_FAILURE_NAME

// The report of `failure`: its code and its sentence.
Result resultOf(Failure failure);

namespace detail {

inline constexpr uint32_t kSectorBytes = 2048;

// A disc's user-data sectors, numbered from 0. Owned through std::unique_ptr; the destructor closes the image.
// Not thread-safe: readSector moves file positions and may change a cache.
class SectorSource {
public:
    virtual ~SectorSource() = default;

    // Sectors 0 to sectorCount() - 1 exist.
    virtual uint32_t sectorCount() const = 0;

    // Copies exactly kSectorBytes bytes of sector `lba` into `out`. False when `lba` is out of range or the read
    // fails; `out` may then be partly written.
    virtual bool readSector(uint32_t lba, uint8_t* out) = 0;

    // Copies the run of `count` sectors starting at `lba` into `out` (count * kSectorBytes bytes), exactly as
    // readSector would one after the other: true when every sector was read; false at the first sector that is out
    // of range or fails, with the sectors before it in place and the rest of `out` unspecified. Sources that can
    // fetch a run with fewer reads override it.
    virtual bool readSectors(uint32_t lba, uint32_t count, uint8_t* out) {
        for (uint32_t i = 0; i < count; ++i) {
            if (lba + uint64_t{i} > UINT32_MAX || !readSector(lba + i, out + uint64_t{i} * kSectorBytes)) return false;
        }
        return true;
    }
};

}  // namespace detail
}  // namespace tessrin::disc
