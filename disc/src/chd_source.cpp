// CHD images as sector sources: track 1 found in the CD track metadata, its user data located and confirmed by
// the ISO9660 volume descriptor, or a DVD read as plain 2048-byte sectors.
#include "chd_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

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
        result = resultOf(Failure::cannotOpen);
        return false;
    }
    char signature[8] = {};
    if (!file.read(signature, sizeof signature) || std::memcmp(signature, "MComprHD", 8) != 0) {
        result = resultOf(Failure::notChd);
        return false;
    }
    return true;
}

Failure openFailure(Error error) {
    switch (error) {
        case Error::unsupportedVersion: return Failure::chdVersionUnsupported;
        case Error::requiresParent: return Failure::chdNeedsParent;
        default: return Failure::chdDamaged;
    }
}

// Lays the source out over track 1; false (with `result` set) when the track is unusable for reading.
bool firstTrackLayout(const Track& track, BlockLayout& layout, Result& result) {
    if (layout.unitBytes < kSectorBytes) {
        result = resultOf(Failure::chdHeaderInvalid);
        return false;
    }
    layout.dataOffset = userDataOffset(track.type);
    // A pregap stored in the image ("V" type) comes before disc sector 0 and belongs to no sector.
    const bool storedPregap = track.pregapType[0] == 'V';
    layout.firstUnit = storedPregap ? uint32_t(track.pregap) : 0;
    layout.count = uint32_t(track.frames) - layout.firstUnit;
    return true;
}

bool dvdLayout(const orvane::chd::Header& header, BlockLayout& layout, Result& result) {
    if (layout.unitBytes < kSectorBytes) {
        result = resultOf(Failure::chdHeaderInvalid);
        return false;
    }
    // The units' bytes, saturated: a lying unit count must not wrap around to a small number.
    const uint64_t unitBytesTotal = header.unitCount > UINT64_MAX / layout.unitBytes
                                        ? UINT64_MAX
                                        : header.unitCount * layout.unitBytes;
    layout.dataOffset = 0;
    layout.firstUnit = 0;
    // Capped like every source's sector count before it becomes 32 bits.
    layout.count = uint32_t(std::min({unitBytesTotal / kSectorBytes, header.logicalBytes / kSectorBytes,
                                      uint64_t(UINT32_MAX)}));
    return true;
}

}  // namespace

ChdSource::ChdSource(std::unique_ptr<orvane::chd::Image> chd, const BlockLayout& layout)
    : BlockSource(layout), chd_(std::move(chd)) {}

bool ChdSource::loadBlock(uint64_t number, std::span<uint8_t> block) {
    return chd_->readHunk(number, block) == Error::none;
}

// Tries the user-data offsets a CD track may use, keeping the first that shows the ISO9660 volume descriptor at
// disc sector 16; the track type's own offset stays when none does. All of them lie in the one hunk of that sector.
void confirmDataOffset(ChdSource& source) {
    constexpr uint32_t kVolumeSector = 16;
    const BlockLayout layout = source.layout();
    for (const uint32_t candidate : {layout.dataOffset, 16u, 24u, 8u}) {
        if (layout.unitBytes < candidate + kSectorBytes || layout.count <= kVolumeSector) continue;
        source.setDataOffset(candidate);
        std::array<uint8_t, kSectorBytes> sector{};
        if (source.readSector(kVolumeSector, sector.data()) && std::memcmp(&sector[1], "CD001", 5) == 0) return;
    }
    source.setDataOffset(layout.dataOffset);
}

std::unique_ptr<SectorSource> openChd(const std::string& path, Result& result) {
    if (!startsWithChdSignature(path, result)) return nullptr;
    std::unique_ptr<orvane::chd::Image> chd;
    if (const Error error = orvane::chd::Image::open(path, chd); error != Error::none) {
        result = resultOf(openFailure(error));
        return nullptr;
    }
    const orvane::chd::Header& header = chd->header();
    if (header.hunkBytes == 0 || header.unitBytes == 0 || header.hunkBytes % header.unitBytes != 0) {
        result = resultOf(Failure::chdHeaderInvalid);
        return nullptr;
    }
    BlockLayout layout{header.hunkBytes, header.unitBytes, 0, 0, 0};

    Track track;
    const bool cdTrack = findFirstTrack(*chd, track) && track.frames >= 1 &&
                         (track.pregapType[0] != 'V' || track.pregap < track.frames);
    if (cdTrack) {
        if (!firstTrackLayout(track, layout, result)) return nullptr;
        std::unique_ptr<ChdSource> source(new ChdSource(std::move(chd), layout));
        confirmDataOffset(*source);
        if (source->layout().dataOffset + kSectorBytes > header.unitBytes) {
            result = resultOf(Failure::chdHeaderInvalid);
            return nullptr;
        }
        result = {};
        return source;
    }
    std::array<char, 256> dvd{};
    if (!readText(*chd, makeTag("DVD "), 0, dvd) && header.unitBytes != kSectorBytes) {
        result = resultOf(Failure::chdNotCdOrDvd);
        return nullptr;
    }
    if (!dvdLayout(header, layout, result)) return nullptr;
    result = {};
    return std::unique_ptr<ChdSource>(new ChdSource(std::move(chd), layout));
}

}  // namespace tessrin::disc::detail
