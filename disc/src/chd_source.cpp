// CHD images as sector sources: track 1 found in the CD track metadata, its user data located and confirmed by
// the ISO9660 volume descriptor, or a DVD read as plain 2048-byte sectors.
#include "chd_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <fstream>

namespace tessrin::disc::detail {
namespace {

using orvane::chd::Error;
using orvane::chd::makeTag;

struct Track {
    int number = 0;
    char type[32] = {};
    int frames = 0;
    int pregap = 0;
    char pregapType[32] = {};
};

// Reads the index-th entry tagged `tag` as NUL-terminated text; false when there is no such entry.
bool readText(orvane::chd::Image& chd, uint32_t tag, uint32_t index, std::array<char, 256>& text) {
    text.fill(0);
    uint32_t length = 0;
    const std::span<uint8_t> buffer(reinterpret_cast<uint8_t*>(text.data()), text.size() - 1);
    return chd.readMetadata(tag, index, buffer, length) == Error::none;
}

// The "KEY:value" fields of a track entry, taken in order. Numbers are decimal and must fit an int, texts at most
// 31 characters; anything else fails the parse.
class TrackFields {
public:
    explicit TrackFields(std::string_view text) : rest_(text) {}

    bool number(std::string_view key, int& out) {
        std::string_view value;
        if (!field(key, value)) return false;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
        return error == std::errc() && end == value.data() + value.size();
    }
    bool text(std::string_view key, char (&out)[32]) {
        std::string_view value;
        if (!field(key, value) || value.size() >= sizeof out) return false;
        value.copy(out, value.size());
        out[value.size()] = '\0';
        return true;
    }

private:
    static constexpr std::string_view kBlanks = " \t\n\v\f\r";

    bool field(std::string_view key, std::string_view& value) {
        rest_.remove_prefix(std::min(rest_.find_first_not_of(kBlanks), rest_.size()));
        if (!rest_.starts_with(key)) return false;
        rest_.remove_prefix(key.size());
        value = rest_.substr(0, rest_.find_first_of(kBlanks));
        rest_.remove_prefix(value.size());
        return !value.empty();
    }

    std::string_view rest_;
};

// The track described at metadata index `index`, in the current or the older text form; false when there is no
// entry or it does not parse completely.
bool readTrack(orvane::chd::Image& chd, uint32_t index, Track& track) {
    std::array<char, 256> text{};
    char subtype[32] = {};
    track = Track{};
    if (readText(chd, makeTag("CHT2"), index, text)) {
        TrackFields fields(text.data());
        int postgap = 0;
        char pregapSubtype[32] = {};
        return fields.number("TRACK:", track.number) && fields.text("TYPE:", track.type) &&
               fields.text("SUBTYPE:", subtype) && fields.number("FRAMES:", track.frames) &&
               fields.number("PREGAP:", track.pregap) && fields.text("PGTYPE:", track.pregapType) &&
               fields.text("PGSUB:", pregapSubtype) && fields.number("POSTGAP:", postgap) && track.pregap >= 0;
    }
    if (readText(chd, makeTag("CHTR"), index, text)) {
        TrackFields fields(text.data());
        return fields.number("TRACK:", track.number) && fields.text("TYPE:", track.type) &&
               fields.text("SUBTYPE:", subtype) && fields.number("FRAMES:", track.frames);
    }
    return false;
}

// Track 1 among the first 99 track entries.
bool findFirstTrack(orvane::chd::Image& chd, Track& track) {
    for (uint32_t index = 0; index <= 98; ++index) {
        if (!readTrack(chd, index, track)) return false;
        if (track.number == 1) return true;
    }
    return false;
}

uint32_t userDataOffset(const char* type) {
    static constexpr std::pair<const char*, uint32_t> kOffsets[] = {
        {"MODE1_RAW", 16}, {"MODE2_RAW", 24}, {"MODE2", 8}, {"MODE2_FORM_MIX", 8}};
    for (const auto& [name, offset] : kOffsets) {
        if (std::strcmp(type, name) == 0) return offset;
    }
    return 0;
}

bool startsWithChdSignature(const std::string& path, Result& result) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result = {1, "The disc image cannot be opened."};
        return false;
    }
    char signature[8] = {};
    if (!file.read(signature, sizeof signature) || std::memcmp(signature, "MComprHD", 8) != 0) {
        result = {2, "This file is not a CHD disc image."};
        return false;
    }
    return true;
}

Result openError(Error error) {
    switch (error) {
        case Error::unsupportedVersion: return {2, "This CHD file uses an unsupported version."};
        case Error::requiresParent: return {5, "This CHD needs a parent CHD file, which is not supported."};
        default: return {5, "The CHD file is damaged or incomplete."};
    }
}

const Result kInvalidHeader{5, "The CHD file header is invalid."};

// Tries the user-data offsets a CD track may use, keeping the first that shows the ISO9660 volume descriptor at
// disc sector 16; the track type's own offset stays when none does.
void confirmDataOffset(ChdSource& source) {
    constexpr uint32_t kVolumeSector = 16;
    const uint32_t typeOffset = source.dataOffset;
    for (const uint32_t candidate : {typeOffset, 16u, 24u, 8u}) {
        if (source.unitBytes < candidate + kSectorBytes || source.count <= kVolumeSector) continue;
        source.dataOffset = candidate;
        const uint8_t* sector = source.sectorData(kVolumeSector);
        if (sector != nullptr && std::memcmp(sector + 1, "CD001", 5) == 0) return;
    }
    source.dataOffset = typeOffset;
}

// Lays the source out over track 1; false (with `result` set) when the track is unusable for reading.
bool useFirstTrack(ChdSource& source, const Track& track, Result& result) {
    if (source.unitBytes < kSectorBytes) {
        result = kInvalidHeader;
        return false;
    }
    source.dataOffset = userDataOffset(track.type);
    // A pregap stored in the image ("V" type) comes before disc sector 0 and belongs to no sector.
    const bool storedPregap = track.pregapType[0] == 'V';
    source.startFrame = storedPregap ? uint32_t(track.pregap) : 0;
    source.count = uint32_t(track.frames) - source.startFrame;
    confirmDataOffset(source);
    if (source.dataOffset + kSectorBytes > source.unitBytes) {
        result = kInvalidHeader;
        return false;
    }
    result = {};
    return true;
}

bool useDvdLayout(ChdSource& source, const orvane::chd::Header& header, Result& result) {
    if (source.unitBytes < kSectorBytes) {
        result = kInvalidHeader;
        return false;
    }
    // The units' bytes, saturated: a lying unit count must not wrap around to a small number.
    const uint64_t unitBytesTotal = header.unitCount > UINT64_MAX / source.unitBytes
                                        ? UINT64_MAX
                                        : header.unitCount * source.unitBytes;
    source.dataOffset = 0;
    source.startFrame = 0;
    // Capped like every source's sector count before it becomes 32 bits.
    source.count = uint32_t(std::min({unitBytesTotal / kSectorBytes, header.logicalBytes / kSectorBytes,
                                      uint64_t(UINT32_MAX)}));
    result = {};
    return true;
}

}  // namespace

const uint8_t* ChdSource::sectorData(uint32_t lba) {
    const uint64_t unitsPerHunk = hunkBytes / unitBytes;
    const uint64_t frame = uint64_t(startFrame) + lba;
    const uint64_t hunkNumber = frame / unitsPerHunk;
    if (hunkNumber != cachedHunk) {
        cachedHunk = kNoHunk;
        if (chd->readHunk(hunkNumber, hunk) != Error::none) return nullptr;
        cachedHunk = hunkNumber;
    }
    return hunk.data() + (frame - hunkNumber * unitsPerHunk) * unitBytes + dataOffset;
}

bool ChdSource::readSector(uint32_t lba, uint8_t* out) {
    if (lba >= count) return false;
    const uint8_t* data = sectorData(lba);
    if (data == nullptr) return false;
    std::memcpy(out, data, kSectorBytes);
    return true;
}

std::unique_ptr<SectorSource> openChd(const std::string& path, Result& result) {
    if (!startsWithChdSignature(path, result)) return nullptr;
    auto source = std::make_unique<ChdSource>();
    if (const Error error = orvane::chd::Image::open(path, source->chd); error != Error::none) {
        result = openError(error);
        return nullptr;
    }
    const orvane::chd::Header& header = source->chd->header();
    source->hunkBytes = header.hunkBytes;
    source->unitBytes = header.unitBytes;
    if (header.hunkBytes == 0 || header.unitBytes == 0 || header.hunkBytes % header.unitBytes != 0) {
        result = kInvalidHeader;
        return nullptr;
    }
    source->hunk.resize(header.hunkBytes);

    Track track;
    if (findFirstTrack(*source->chd, track) && track.frames >= 1 &&
        (track.pregapType[0] != 'V' || track.pregap < track.frames)) {
        if (!useFirstTrack(*source, track, result)) return nullptr;
        return source;
    }
    std::array<char, 256> dvd{};
    const bool dvdEntry = readText(*source->chd, makeTag("DVD "), 0, dvd);
    if (!dvdEntry && header.unitBytes != kSectorBytes) {
        result = {3, "This CHD is not a CD or DVD image."};
        return nullptr;
    }
    if (!useDvdLayout(*source, header, result)) return nullptr;
    return source;
}

}  // namespace tessrin::disc::detail
