// Cue sheets: the first track's file, sector layout and position become a BinSource.
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "tessrin/disc/bin_source.h"
#include "tessrin/disc/disc.h"

namespace tessrin::disc::detail {
namespace {

// One TRACK line with the FILE line in force and its INDEX 01 position in frames from the start of the file.
struct Track {
    int32_t number = 0;
    std::string file;
    std::string mode;
    uint64_t start = 0;
    bool hasStart = false;
};

struct TrackLayout {
    std::string_view mode;
    uint32_t stride;
    uint32_t dataOffset;
};

// Raw Mode 1 sectors hold 12 sync and 4 header bytes before the user data; raw Mode 2 Form 1 sectors 8 more
// subheader bytes; 2336-byte Mode 2 sectors start at the subheader.
constexpr std::array<TrackLayout, 5> kTrackLayouts{{
    {"MODE1/2048", 2048, 0},
    {"MODE2/2048", 2048, 0},
    {"MODE1/2352", 2352, 16},
    {"MODE2/2352", 2352, 24},
    {"MODE2/2336", 2336, 8},
}};

constexpr uint64_t kFramesPerSecond = 75;
// A sheet of 99 tracks takes a few kilobytes; the rest of a longer file is not read.
constexpr std::streamsize kMaxSheetBytes = 1 << 20;
constexpr uint64_t kSecondsPerMinute = 60;

// The name of a FILE line: between its first and last double quote, else the word after the keyword.
std::string fileName(const std::string& line, std::istream& words) {
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    if (first != std::string::npos && last != first) return line.substr(first + 1, last - first - 1);
    std::string word;
    words >> word;
    return word;
}

// Editors that save as UTF-8 may put a byte-order mark before the first keyword.
void skipByteOrderMark(std::istream& sheet) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::array<char, 3> start{};
    if (!sheet.read(start.data(), start.size()) || std::string_view(start.data(), start.size()) != kMark) {
        sheet.clear();
        sheet.seekg(0);
    }
}

// The first two tracks: the data track and where the next one starts. Reading stops at the third, so a sheet of
// many tracks costs no more than one of two.
std::vector<Track> readTracks(std::istream& file) {
    std::string text(size_t(kMaxSheetBytes), '\0');
    file.read(text.data(), kMaxSheetBytes);
    text.resize(size_t(file.gcount()));
    std::istringstream sheet(std::move(text));
    std::vector<Track> tracks;
    std::string currentFile;
    std::string line;
    skipByteOrderMark(sheet);
    while (std::getline(sheet, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        if (keyword == "FILE") {
            currentFile = fileName(line, words);
        } else if (keyword == "TRACK") {
            if (tracks.size() == 2) break;
            Track track;
            track.file = currentFile;
            words >> track.number >> track.mode;
            tracks.push_back(std::move(track));
        } else if (keyword == "INDEX" && !tracks.empty()) {
            int index = -1;
            if (!(words >> index)) index = -1;
            std::string position;
            words >> position;
            uint64_t start = 0;
            if (index == 1 && parseMsf(position, start)) {
                tracks.back().start = start;
                tracks.back().hasStart = true;
            }
        }
    }
    return tracks;
}

// Where the first track ends in its file: where the second track begins when it follows in the same file.
uint64_t endSector(const std::vector<Track>& tracks) {
    if (tracks.size() < 2) return 0;
    const Track& next = tracks[1];
    return next.file == tracks[0].file && next.hasStart ? next.start : 0;
}

std::string trackFilePath(const std::string& sheetPath, const std::string& name) {
    const std::filesystem::path file(name);
    const std::filesystem::path folder = std::filesystem::path(sheetPath).parent_path();
    if (file.has_root_directory() || folder.empty()) return name;
    return (folder / file).string();
}

// Reads an unsigned decimal number at `pos`, leaving `pos` after it.
bool readNumber(std::string_view text, size_t& pos, uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data() + pos, end, value);
    if (error != std::errc{}) return false;
    pos = static_cast<size_t>(next - text.data());
    return true;
}

}  // namespace

bool trackLayout(const std::string& mode, uint32_t& stride, uint32_t& dataOffset) {
    const std::string key = upper(mode);
    for (const TrackLayout& layout : kTrackLayouts) {
        if (layout.mode == key) {
            stride = layout.stride;
            dataOffset = layout.dataOffset;
            return true;
        }
    }
    return false;
}

bool parseMsf(const std::string& text, uint64_t& frames) {
    std::array<uint32_t, 3> parts{};
    size_t pos = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0 && (pos >= text.size() || text[pos++] != ':')) return false;
        if (!readNumber(text, pos, parts[i])) return false;
    }
    frames = (uint64_t{parts[0]} * kSecondsPerMinute + parts[1]) * kFramesPerSecond + parts[2];
    return true;
}

std::unique_ptr<SectorSource> openCue(const std::string& path, Result& result) {
    std::ifstream sheet(path);
    if (!sheet) {
        result = resultOf(Failure::cannotOpen);
        return nullptr;
    }
    const std::vector<Track> tracks = readTracks(sheet);
    if (tracks.empty() || tracks[0].file.empty() || !tracks[0].hasStart) {
        result = resultOf(Failure::cueWithoutDataTrack);
        return nullptr;
    }
    const Track& data = tracks[0];
    uint32_t stride = 0;
    uint32_t dataOffset = 0;
    if (!trackLayout(data.mode, stride, dataOffset)) {
        result = resultOf(Failure::cueFirstTrackNotData);
        return nullptr;
    }
    return BinSource::open(trackFilePath(path, data.file), stride, dataOffset, data.start, endSector(tracks), result);
}

}  // namespace tessrin::disc::detail
