// Cue sheets and raw tracks: the first track's file, layout, start and end.
#include <gtest/gtest.h>
#include <tessrin/disc/disc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.h"

namespace disc_test {
namespace {

using tessrin::disc::detail::openCue;
using tessrin::disc::detail::parseMsf;
using tessrin::disc::detail::trackLayout;

// Exercises the path from cue sheet text to readable 2048-byte sectors. The first tests call the
// helpers trackLayout and parseMsf directly; the others write a sheet and a generated track into a
// scratch folder, open the sheet with openCue and compare what the source serves with the plain
// image the track was made from. CueFolder holds image, track and sheet together, and expectTrack
// does the comparison. Pregap frames in the track file make a wrong start visible, and appended
// audio frames make a wrong end visible.
const char kNoDataTrack[] = "This cue sheet has no data track.";
const char kNotData[] = "The first track of this cue sheet is not a data track.";

// The mode word must match as a whole but in either letter case: "mode2/2352" is known,
// "MODE2/2352 " with a trailing blank is not. The offset skips what precedes the user data: 16
// bytes of sync and header in MODE1/2352, 8 more of subheader in MODE2/2352, and the subheader
// alone in MODE2/2336.
TEST(DiscCue, TrackLayoutKnowsTheDataModes) {
    struct Case {
        const char* mode;
        bool data;
        uint32_t stride;
        uint32_t offset;
    };
    const Case cases[] = {
        {"MODE1/2048", true, 2048, 0}, {"MODE2/2048", true, 2048, 0}, {"MODE1/2352", true, 2352, 16},
        {"MODE2/2352", true, 2352, 24}, {"MODE2/2336", true, 2336, 8}, {"mode2/2352", true, 2352, 24},
        {"Mode1/2048", true, 2048, 0},  {"AUDIO", false, 0, 0},        {"MODE1/2336", false, 0, 0},
        {"CDG", false, 0, 0},          {"", false, 0, 0},             {"MODE2/2352 ", false, 0, 0},
    };
    for (const Case& c : cases) {
        // 7 is no stride or offset in the table, so it shows whether a refused mode left both
        // outputs untouched.
        uint32_t stride = 7;
        uint32_t offset = 7;
        EXPECT_EQ(trackLayout(c.mode, stride, offset), c.data) << c.mode;
        EXPECT_EQ(stride, c.data ? c.stride : 7) << c.mode;
        EXPECT_EQ(offset, c.data ? c.offset : 7) << c.mode;
    }
}

// The value is (minutes * 60 + seconds) * 75 + frames, so 1:2:3 gives 62 * 75 + 3 = 4653. Seconds
// and frames may exceed their usual range: 0:99:0 is 7425. Text after the third number is ignored.
TEST(DiscCue, ParseMsfCountsFramesOfAnyRange) {
    const std::pair<const char*, uint64_t> good[] = {
        {"00:00:00", 0},       {"00:02:00", 150},          {"10:00:00", 45000},
        {"1:2:3", 4653},       {"0:0:99", 99},             {"0:99:0", 7425},
        {"01:02:03xyz", 4653}, {"4294967295:0:0", 4294967295ull * 4500},
    };
    for (const auto& [text, frames] : good) {
        // None of the expected results is 1, so a call that returns true without storing a value
        // is noticed.
        uint64_t value = 1;
        EXPECT_TRUE(parseMsf(text, value)) << text;
        EXPECT_EQ(value, frames) << text;
    }
    // Each of the three numbers must be present and separated by a colon. The minutes must also
    // fit 32 bits: 4294967295 passes above, one more is refused here, and a refusal leaves the
    // value alone.
    for (const char* text : {"", "1:2", "1:2:", "a:b:c", "1-2-3", ":1:2:3", "1::2", "4294967296:0:0"}) {
        uint64_t value = 1;
        EXPECT_FALSE(parseMsf(text, value)) << text;
        EXPECT_EQ(value, 1u) << text;
    }
}

// A data track of the xorriso image written as `mode`, with its sheet beside it.
class CueFolder {
public:
    // The track is written once, while open replaces the sheet on each call, so one folder can
    // serve a whole table of sheets. `pregap` and `audio` count frames before and after the
    // image's sectors.
    explicit CueFolder(RawMode mode, uint32_t pregap = 0, uint32_t audio = 0)
        : image(readFile(fixture("xorriso.iso"))) {
        writeFile(scratch / "track 1.bin", rawTrack(image, mode, pregap, audio));
    }

    std::unique_ptr<SectorSource> open(const std::string& sheet, Result& result) {
        writeText(scratch / "disc.cue", sheet);
        return openCue((scratch / "disc.cue").string(), result);
    }

    const Bytes image;
    ScratchFolder scratch;
};

// `count` may exceed the image's sectors when audio frames follow in the track file. Those are
// only counted; the contents are compared up to the end of the image. A failed ASSERT leaves this
// function but not the calling test.
void expectTrack(SectorSource* source, const Bytes& image, uint32_t count) {
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->sectorCount(), count);
    Bytes sector(kSector);
    for (uint32_t lba = 0; lba < std::min<size_t>(count, image.size() / kSector); ++lba) {
        ASSERT_TRUE(source->readSector(lba, sector.data())) << lba;
        ASSERT_EQ(sector, sectorOf(image, lba)) << lba;
    }
}

struct ModeCase {
    RawMode mode;
    const char* word;
};

// Test names and failure messages show the cue sheet's word for the mode.
void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.word; }

class DiscCueMode : public testing::TestWithParam<ModeCase> {};

TEST_P(DiscCueMode, ReadsTheDataTrackAfterItsPregap) {
    // 150 pregap frames are the two seconds of INDEX 01 00:02:00 at 75 frames a second. A source
    // that started at INDEX 00 would serve the empty frames first and fail on sector 0.
    CueFolder folder(GetParam().mode, 150);
    Result result;
    auto source = folder.open(std::string("FILE \"track 1.bin\" BINARY\n  TRACK 01 ") + GetParam().word +
                                  "\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n",
                              result);
    EXPECT_EQ(result.code, 0);
    expectTrack(source.get(), folder.image, static_cast<uint32_t>(folder.image.size() / kSector));
}

INSTANTIATE_TEST_SUITE_P(Modes, DiscCueMode,
                         testing::Values(ModeCase{RawMode::Mode1_2352, "MODE1/2352"},
                                         ModeCase{RawMode::Mode2_2352, "MODE2/2352"},
                                         ModeCase{RawMode::Mode2_2336, "MODE2/2336"}),
                         [](const testing::TestParamInfo<ModeCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "MODE1/2352" becomes "MODE1_2352".
                             std::string name = param.param.word;
                             name.replace(name.find('/'), 1, "_");
                             return name;
                         });

// The track file is the image itself, with nothing to strip from its sectors. The sheet also
// covers an unquoted file name, no indentation and numbers without leading zeros.
TEST(DiscCue, ReadsCookedTracks) {
    for (const char* mode : {"MODE1/2048", "MODE2/2048"}) {
        SCOPED_TRACE(mode);
        ScratchFolder scratch;
        const Bytes image = readFile(fixture("xorriso.iso"));
        writeFile(scratch / "data.iso", image);
        writeText(scratch / "disc.cue", std::string("FILE data.iso BINARY\nTRACK 1 ") + mode + "\nINDEX 1 0:0:0\n");
        Result result;
        auto source = openCue((scratch / "disc.cue").string(), result);
        expectTrack(source.get(), image, static_cast<uint32_t>(image.size() / kSector));
    }
}

TEST(DiscCue, AcceptsLowerCaseCarriageReturnsAndOtherKeywords) {
    CueFolder folder(RawMode::Mode2_2352);
    Result result;
    // The track file holds no pregap. PREGAP describes frames that are not stored, so its two
    // seconds must not move the start away from frame 0.
    auto source = folder.open(
        "REM GENRE Game\r\nCATALOG 0000000000000\r\n\r\nfile \"track 1.bin\" binary\r\n  track 01 mode2/2352\r\n"
        "    flags DCP\r\n    pregap 00:02:00\r\n    index 01 00:00:00\r\n",
        result);
    expectTrack(source.get(), folder.image, static_cast<uint32_t>(folder.image.size() / kSector));
}

// The image begins after 75 pregap frames, which is 00:01:00. Taking the first INDEX 01 would
// start at frame 0 and INDEX 02 at frame 10, both inside the pregap.
TEST(DiscCue, LaterIndex01OfTheTrackWins) {
    CueFolder folder(RawMode::Mode1_2352, 75);
    Result result;
    auto source = folder.open(
        "FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nINDEX 02 00:00:10\nINDEX 01 00:01:00\n",
        result);
    expectTrack(source.get(), folder.image, static_cast<uint32_t>(folder.image.size() / kSector));
}

// The file holds 150 pregap frames, the image and 300 audio frames. A track ended by its successor
// therefore has `sectors` sectors, and one that runs to the end of the file has sectors + 300.
TEST(DiscCue, TrackEndsWhereTheNextTrackOfTheSameFileBegins) {
    CueFolder folder(RawMode::Mode1_2352, 150, 300);
    const uint32_t sectors = static_cast<uint32_t>(folder.image.size() / kSector);
    const uint32_t next = 150 + sectors;
    // Splits the frame number back into minutes, seconds and frames: 4653 gives 4653 / 4500 = 1,
    // 4653 / 75 % 60 = 2 and 4653 % 75 = 3, so "1:2:3".
    const std::string msf = std::to_string(next / 4500) + ":" + std::to_string(next / 75 % 60) + ":" +
                            std::to_string(next % 75);
    const std::string track1 = "FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:02:00\n";
    struct Case {
        std::string rest;
        uint32_t count;
    };
    const Case cases[] = {
        {"TRACK 02 AUDIO\nINDEX 00 " + msf + "\nINDEX 01 " + msf + "\n", sectors},
        // Past the file's end, the file's end is the limit.
        {"TRACK 02 AUDIO\nINDEX 01 10:00:00\n", sectors + 300},
        // A second track starting at frame 0 sets no end.
        {"TRACK 02 AUDIO\nINDEX 01 00:00:00\n", sectors + 300},
        // Without INDEX 01 the second track sets no end.
        {"TRACK 02 AUDIO\nINDEX 00 " + msf + "\n", sectors + 300},
        // A second track in another file leaves the first running to the end of its own.
        {"FILE \"track 2.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 " + msf + "\n", sectors + 300},
        // Only the second track counts.
        {"TRACK 02 AUDIO\nINDEX 01 10:00:00\nTRACK 03 AUDIO\nINDEX 01 " + msf + "\n", sectors + 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        Result result;
        auto source = folder.open(track1 + c.rest, result);
        expectTrack(source.get(), folder.image, c.count);
    }
}

// Only the first two tracks matter, so a sheet of a great many tracks (each once held a copy of a long file name)
// or one longer than a megabyte reads no more than that.
TEST(DiscCue, ReadsNoMoreThanTheFirstTwoTracksAndAMegabyte) {
    CueFolder folder(RawMode::Mode1_2352, 150);
    const uint32_t sectors = static_cast<uint32_t>(folder.image.size() / kSector);
    const std::string track1 = "FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:02:00\n";
    // The long name belongs to a second file, so the tracks under it set no end for the first one.
    std::string manyTracks = track1 + "FILE \"" + std::string(60000, 'n') + "\" BINARY\n";
    // Each pass adds 33 bytes, about 1.3 million in all, so this sheet too is longer than a
    // megabyte. It still opens because its first track stands at the front.
    for (int track = 2; track < 40000; ++track) manyTracks += "TRACK 02 AUDIO\nINDEX 01 00:00:00\n";
    Result result;
    // The temporary source lives until the end of the full expression, so the raw pointer stays
    // valid throughout expectTrack.
    expectTrack(folder.open(manyTracks, result).get(), folder.image, sectors);

    // The comment line alone is longer than 1 << 20 bytes, which puts the FILE line wholly beyond
    // the part that is read.
    const std::string filler = "REM " + std::string(size_t(1) << 20, 'r') + "\n";
    EXPECT_EQ(folder.open(filler + track1, result), nullptr) << "the track comes after the first megabyte";
    EXPECT_EQ(result.message, kNoDataTrack);
}

// Code 3 means the sheet offers no usable data track, 1 that a file cannot be opened, and 5 that
// the track is empty or unreadable. An INDEX line that is incomplete, or that comes before its
// TRACK, counts as absent, and so does a TRACK before any FILE. The MODE1/2048 row opens although
// the file holds 2352-byte sectors, since the layout is taken from the sheet and not checked
// against the data. 59:00:00 is frame 265500, past the end of the track file.
TEST(DiscCue, SheetWithoutAUsableFirstTrackIsRefused) {
    struct Case {
        const char* sheet;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"", 3, kNoDataTrack},
        {"REM nothing here\nFILE \"track 1.bin\" BINARY\n", 3, kNoDataTrack},
        {"TRACK 01 MODE1/2352\nINDEX 01 00:00:00\nFILE \"track 1.bin\" BINARY\n", 3, kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 00 00:00:00\n", 3, kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 0:2\n", 3, kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX\n", 3, kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nINDEX 01 00:00:00\nTRACK 01 MODE1/2352\n", 3, kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nTRACK 02 MODE1/2352\nINDEX 01 00:00:00\n", 3,
         kNoDataTrack},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:04:00\n",
         3, kNotData},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01\nINDEX 01 00:00:00\n", 3, kNotData},
        {"FILE \"track 1.bin\" BINARY\nTRACK XX MODE1/2352\nINDEX 01 00:00:00\n", 3, kNotData},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", 0, ""},
        {"FILE \"missing.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", 1, kCannotOpen},
        // Unquoted names end at the first blank.
        {"FILE track 1.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", 1, kCannotOpen},
        {"FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 59:00:00\n", 5, kEmpty},
        {"FILE empty.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n", 5, kEmpty},
        // A FIFO would block the open until a writer comes.
        {"FILE fifo.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n", 5, kCannotRead},
        // A byte-order mark before the first keyword, as UTF-8 editors write it.
        {"\xEF\xBB\xBF" "FILE \"track 1.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", 0, ""},
    };
    CueFolder folder(RawMode::Mode1_2352);
    // The table's sheets name these two files, so both must exist before the loop. Otherwise their
    // rows would end in code 1 instead of 5.
    writeFile(folder.scratch / "empty.bin", {});
    ASSERT_EQ(::mkfifo((folder.scratch / "fifo.bin").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        Result result;
        auto source = folder.open(c.sheet, result);
        EXPECT_EQ(source != nullptr, c.code == 0);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message, c.message);
    }
}

// A missing sheet gives the same code and message as a missing track file.
TEST(DiscCue, MissingSheetCannotBeOpened) {
    ScratchFolder scratch;
    Result result;
    EXPECT_EQ(openCue((scratch / "none.cue").string(), result), nullptr);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, kCannotOpen);
}

// Sheet and track lie in sibling folders, so a relative name works only if it is joined to the
// sheet's folder. A bare "data.bin" is looked for in sheets, where there is none. The row with
// capital letters needs a file system that distinguishes case.
TEST(DiscCue, TrackFilesResolveAgainstTheSheetsFolderUnlessAbsolute) {
    ScratchFolder scratch;
    const Bytes image = readFile(fixture("genisoimage.iso"));
    std::filesystem::create_directories(scratch / "sheets");
    std::filesystem::create_directories(scratch / "tracks");
    writeFile(scratch / "tracks" / "data.bin", rawTrack(image, RawMode::Mode2_2352));
    const uint32_t sectors = static_cast<uint32_t>(image.size() / kSector);
    const std::pair<std::string, bool> cases[] = {
        {"../tracks/data.bin", true},
        {(scratch / "tracks" / "data.bin").string(), true},
        // No search in other letter cases.
        {"../tracks/DATA.BIN", false},
        {"data.bin", false},
    };
    for (const auto& [name, opens] : cases) {
        SCOPED_TRACE(name);
        writeText(scratch / "sheets" / "disc.cue",
                  "FILE \"" + name + "\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
        Result result;
        auto source = openCue((scratch / "sheets" / "disc.cue").string(), result);
        if (opens) {
            expectTrack(source.get(), image, sectors);
        } else {
            EXPECT_EQ(source, nullptr);
            EXPECT_EQ(result.code, 1);
        }
    }
}

TEST(DiscCue, SheetNamedWithoutFolderUsesTheWorkingFolder) {
    ScratchFolder scratch;
    const Bytes image = readFile(fixture("xorriso.iso"));
    writeFile(scratch / "data.bin", rawTrack(image, RawMode::Mode1_2352));
    writeText(scratch / "disc.cue", "FILE data.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process. It is put back before the checks, so a
    // failed one cannot leave later tests inside a scratch folder that has been removed.
    std::filesystem::current_path(scratch.path());
    Result result;
    auto source = openCue("disc.cue", result);
    std::filesystem::current_path(before);
    // The sectors are read after the working folder has changed back, so the source must not
    // depend on it once it is open.
    expectTrack(source.get(), image, static_cast<uint32_t>(image.size() / kSector));
}

}  // namespace
}  // namespace disc_test
