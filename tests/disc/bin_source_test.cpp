// Raw image files: BinSource, openBin, openImage's choice by extension and the name helpers.
#include <gtest/gtest.h>
#include <tessrin/disc/bin_source.h>
#include <tessrin/disc/disc.h>
#include <unistd.h>

#include <cstring>

#include "fixtures.h"

namespace disc_test {
namespace {

using tessrin::disc::detail::BinSource;
using tessrin::disc::detail::fileExtension;
using tessrin::disc::detail::openBin;
using tessrin::disc::detail::openImage;
using tessrin::disc::detail::upper;

// An image whose every sector is different: its number in the first bytes, then a pattern of it.
Bytes numberedImage(uint32_t sectors) {
    // The pattern alone repeats every 251 sectors, as 251 is prime and 7 is not a multiple of it.
    // Sectors 0 and 251 therefore differ only in the number stored in their first four bytes, low
    // byte first. Byte 4 of sector 40 is (280 + 4) % 251 = 33.
    Bytes image(size_t{sectors} * kSector);
    for (uint32_t lba = 0; lba < sectors; ++lba) {
        for (uint32_t i = 0; i < kSector; ++i) {
            image[size_t{lba} * kSector + i] = static_cast<uint8_t>(i < 4 ? lba >> (8 * i) : (lba * 7 + i) % 251);
        }
    }
    return image;
}

// Every sector read one at a time, then the whole image as one run, must equal `image`.
void expectImage(SectorSource& source, const Bytes& image) {
    // The image must be a whole number of sectors, or the final comparison of the run could not
    // match. A failed ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_EQ(source.sectorCount(), image.size() / kSector);
    Bytes sector(kSector);
    for (uint32_t lba = 0; lba < source.sectorCount(); ++lba) {
        ASSERT_TRUE(source.readSector(lba, sector.data())) << lba;
        ASSERT_EQ(sector, sectorOf(image, lba)) << lba;
    }
    // The single reads come first, so a mismatch is reported with its sector number before the
    // long run is tried.
    Bytes run(image.size());
    ASSERT_TRUE(source.readSectors(0, source.sectorCount(), run.data()));
    EXPECT_EQ(run, image);
}

// The parameter is the name of a fixture image, so each tool's output becomes a test of its own.
class DiscBinToolImage : public testing::TestWithParam<const char*> {};

TEST_P(DiscBinToolImage, ReadsEverySectorOfTheImage) {
    const Bytes image = readFile(fixture(GetParam()));
    // Starts with a leftover error, so the checks below prove that a successful open clears both
    // the code and the message.
    Result result{9, "stale"};
    auto source = openBin(fixture(GetParam()), result);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.message, "");
    expectImage(*source, image);
}

INSTANTIATE_TEST_SUITE_P(Tools, DiscBinToolImage, testing::Values("xorriso.iso", "genisoimage.iso"));

// openBin takes 2048-byte sectors unless the size is a multiple of 2352 only: then raw Mode 1 sectors. An image
// whose sector 16 shows no volume descriptor that way is read in the layout that does show one.
TEST(DiscBin, LayoutFollowsTheFileSizeThenTheVolumeDescriptor) {
    const Bytes five = numberedImage(5);
    Bytes fiveAndAPart = five;
    // 5 * 2048 + 1000 = 11240 bytes is a multiple of neither 2048 nor 2352. The 2048-byte layout
    // applies and the part sector at the end is dropped.
    fiveAndAPart.resize(five.size() + 1000, 0xEE);
    const Bytes three = numberedImage(3);
    // The size fits both layouts and no volume descriptor exists in either, so 2048 has to win.
    const Bytes both = numberedImage(147);  // 147 * 2048 = 128 * 2352
    Bytes disc = readFile(fixture("xorriso.iso"));
    // Rounds the sector count up to a multiple of 128, for instance 300 to (300 + 127) / 128 * 128
    // = 384. The raw copies are then multiples of 2048 as well (128 * 2352 = 147 * 2048 and 128 *
    // 2336 = 146 * 2048), so their size alone would choose plain sectors and only the volume
    // descriptor can correct that.
    disc.resize((disc.size() / kSector + 127) / 128 * 128 * kSector, 0);  // 128 raw sectors fill whole 2048s
    // Each pair is the file as stored and the plain image it must read back as. The pointers refer
    // to the locals above, and for the padded disc the zero sectors are part of the expected
    // image.
    const std::pair<Bytes, const Bytes*> cases[] = {
        {fiveAndAPart, &five},
        {rawTrack(three, RawMode::Mode1_2352), &three},
        {both, &both},
        {rawTrack(disc, RawMode::Mode1_2352), &disc},
        {rawTrack(disc, RawMode::Mode2_2352), &disc},
        {rawTrack(disc, RawMode::Mode2_2336), &disc},
    };
    for (const auto& [stored, image] : cases) {
        SCOPED_TRACE(stored.size());
        ScratchFolder scratch;
        writeFile(scratch / "disc.bin", stored);
        Result result;
        auto source = openBin((scratch / "disc.bin").string(), result);
        ASSERT_NE(source, nullptr);
        expectImage(*source, *image);
    }
}

// A file that openBin must turn down, with the exact code and message it has to report.
struct OpenFailure {
    const char* name;
    Bytes content;  // written to the file unless the case is about a missing file
    bool create;
    int code;
    const char* message;
};

TEST(DiscBin, RefusesFilesWithoutAWholeSector) {
    // A file that cannot be opened gives code 1, one with no complete sector code 5. At 2047 bytes
    // the last file is one byte short of a sector.
    const OpenFailure cases[] = {
        {"missing.iso", {}, false, 1, kCannotOpen},
        {"empty.iso", {}, true, 5, kEmpty},
        {"short.iso", Bytes(2047, 1), true, 5, kEmpty},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        if (c.create) writeFile(scratch / c.name, c.content);
        Result result;
        EXPECT_EQ(openBin((scratch / c.name).string(), result), nullptr);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message, c.message);
    }
}

// The two entry points report a folder differently: openBin with code 1, BinSource::open with code
// 5. Both calls share one Result, so the second check also shows that a new failure replaces the
// old code.
TEST(DiscBin, RefusesAFolder) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "folder.iso");
    Result result;
    EXPECT_EQ(openBin((scratch / "folder.iso").string(), result), nullptr);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(BinSource::open((scratch / "folder.iso").string(), kSector, 0, 0, 0, result), nullptr);
    EXPECT_EQ(result.code, 5);
    EXPECT_EQ(result.message, kCannotRead);
}

// One call of BinSource::open and its outcome. The window counts in units of stride, runs from
// first up to but not including end, and an end of 0 means the end of the file.
struct Window {
    uint32_t stride;
    uint64_t first;
    uint64_t end;
    int code;
    const char* message;
    uint32_t count;
};

// A 10-sector file opened with various strides and windows.
TEST(DiscBin, OpenHonoursStrideAndWindow) {
    // A window of 3 to 8 leaves 5 sectors, and an end of 11 is cut to the file's 10. A start at or
    // past the end of the file or of the window is empty, a stride of 0 is refused, and a stride
    // of 4096 finds 20480 / 4096 = 5 sectors in the same file.
    const Window cases[] = {
        {2048, 0, 0, 0, "", 10},      {2048, 3, 0, 0, "", 7},     {2048, 3, 8, 0, "", 5},
        {2048, 0, 11, 0, "", 10},     {2048, 9, 0, 0, "", 1},     {2048, 10, 0, 5, kEmpty, 0},
        {2048, 12, 0, 5, kEmpty, 0},  {2048, 4, 4, 5, kEmpty, 0}, {2048, 4, 2, 5, kEmpty, 0},
        {0, 0, 0, 5, kCannotRead, 0}, {4096, 0, 0, 0, "", 5},
    };
    ScratchFolder scratch;
    writeFile(scratch / "ten.iso", numberedImage(10));
    for (const Window& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stride << " " << c.first << " " << c.end);
        // Stale again, so that the cases expecting code 0 and no message prove the reset.
        Result result{9, "stale"};
        const auto source = BinSource::open((scratch / "ten.iso").string(), c.stride, 0, c.first, c.end, result);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.message, c.message);
        // A refused open returns null and counts as 0 sectors, which lets one table hold both
        // outcomes.
        EXPECT_EQ(source ? source->sectorCount() : 0, c.count);
    }
    Result result;
    EXPECT_EQ(BinSource::open((scratch / "none.iso").string(), kSector, 0, 0, 0, result), nullptr);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, kCannotOpen);
}

// Sector numbers are relative to the window: with a start of 4, sector 0 is the file's sector 4
// and sector 5 its sector 9, the last one.
TEST(DiscBin, ReadsUserDataAtFirstSectorOffset) {
    ScratchFolder scratch;
    const Bytes image = numberedImage(10);
    writeFile(scratch / "ten.iso", image);
    Result result;
    const auto source = BinSource::open((scratch / "ten.iso").string(), kSector, 0, 4, 0, result);
    ASSERT_NE(source, nullptr);
    Bytes sector(kSector);
    ASSERT_TRUE(source->readSector(0, sector.data()));
    EXPECT_EQ(sector, sectorOf(image, 4));
    ASSERT_TRUE(source->readSector(5, sector.data()));
    EXPECT_EQ(sector, sectorOf(image, 9));
}

TEST(DiscBin, ReadingAtOrPastTheEndFailsWithoutTouchingTheBuffer) {
    ScratchFolder scratch;
    writeFile(scratch / "four.iso", numberedImage(4));
    Result result;
    auto source = openBin((scratch / "four.iso").string(), result);
    ASSERT_NE(source, nullptr);
    // A filler that a failed read must leave as it is; a partial or zeroed result would show.
    Bytes buffer(kSector, 0xAB);
    EXPECT_FALSE(source->readSector(4, buffer.data()));
    // The largest sector number checks that the range test does not wrap round to a valid sector.
    EXPECT_FALSE(source->readSector(UINT32_MAX, buffer.data()));
    EXPECT_FALSE(source->readSectors(4, 1, buffer.data()));
    EXPECT_EQ(buffer, Bytes(kSector, 0xAB));
    // An empty run succeeds even at the end, as there is no sector in it that could fail.
    EXPECT_TRUE(source->readSectors(4, 0, buffer.data()));
}

// Runs behave exactly like reading their sectors one by one: for every layout, for runs larger than one scattered
// read, and for runs that cross the end of the source.
class DiscBinRun : public testing::TestWithParam<int> {};

TEST_P(DiscBinRun, MatchesSingleReads) {
    constexpr uint32_t kSectors = 1200;
    constexpr uint32_t kPregap = 150;
    const Bytes image = numberedImage(kSectors);
    ScratchFolder scratch;
    Result result;
    std::unique_ptr<BinSource> opened;
    // -1 stands for a plain file of 2048-byte sectors with no pregap; other values are a RawMode
    // to wrap the image in.
    if (GetParam() < 0) {
        writeFile(scratch / "track", image);
        opened = BinSource::open((scratch / "track").string(), kSector, 0, 0, 0, result);
    } else {
        const auto mode = static_cast<RawMode>(GetParam());
        // Puts 150 sectors before the data and 20 after it. The window from 150 to 1350 must hide
        // both, or the sector count and contents would differ from the image.
        writeFile(scratch / "track", rawTrack(image, mode, kPregap, 20));
        opened = BinSource::open((scratch / "track").string(), storedBytes(mode), userDataOffset(mode), kPregap,
                                 kPregap + kSectors, result);
    }
    ASSERT_NE(opened, nullptr);
    BinSource& source = *opened;
    expectImage(source, image);

    struct Run {
        uint32_t lba;
        uint32_t length;
    };
    // A single sector, two long runs that start away from sector 0, and the very last sector.
    for (const Run run : {Run{7, 1}, Run{1, 600}, Run{3, 1100}, Run{1199, 1}}) {
        Bytes out(size_t{run.length} * kSector);
        ASSERT_TRUE(source.readSectors(run.lba, run.length, out.data()));
        EXPECT_EQ(0, std::memcmp(out.data(), image.data() + size_t{run.lba} * kSector, out.size()));
    }

    Bytes past(size_t{10} * kSector, 0);
    // Starts at sector 1196, so only 4 of the 10 sectors exist. The call fails as a whole, yet the
    // sectors before the end must have been delivered, just as single reads would do.
    EXPECT_FALSE(source.readSectors(kSectors - 4, 10, past.data()));
    EXPECT_EQ(0, std::memcmp(past.data(), image.data() + size_t{kSectors - 4} * kSector, 4 * kSector));
}

TEST_P(DiscBinRun, StopsAtTheFirstUnreadableSector) {
    constexpr uint32_t kSectors = 700;
    constexpr uint32_t kLeft = 650;
    const Bytes image = numberedImage(kSectors);
    ScratchFolder scratch;
    uint32_t stride = kSector;
    // Stride and offset are kept outside the branch because the truncation below needs them to
    // find where a sector's user data begins.
    uint32_t offset = 0;
    Bytes stored = image;
    if (GetParam() >= 0) {
        const auto mode = static_cast<RawMode>(GetParam());
        stride = storedBytes(mode);
        offset = userDataOffset(mode);
        stored = rawTrack(image, mode);
    }
    writeFile(scratch / "track", stored);
    Result result;
    // Opened while the file is still complete, so the source's idea of its length stays at 700
    // sectors and the failure has to come from the read itself.
    const auto opened = BinSource::open((scratch / "track").string(), stride, offset, 0, 0, result);
    ASSERT_NE(opened, nullptr);
    BinSource& source = *opened;
    // The file shrinks under the open source: sector kLeft and everything after it become unreadable.
    ASSERT_EQ(::truncate((scratch / "track").c_str(), static_cast<off_t>(size_t{kLeft} * stride + offset + 100)), 0);

    Bytes out(size_t{kSectors} * kSector, 0);
    // The cut leaves 100 bytes of sector 650's user data in the file. That remainder must count as
    // unreadable, while sectors 0 to 649 still arrive.
    EXPECT_FALSE(source.readSectors(0, kSectors, out.data()));
    EXPECT_EQ(0, std::memcmp(out.data(), image.data(), size_t{kLeft} * kSector));
    EXPECT_FALSE(source.readSector(kLeft, out.data()));
    // The failures before must not spoil the source: sectors 640 to 649 end right before the cut
    // and still read.
    EXPECT_TRUE(source.readSectors(kLeft - 10, 10, out.data()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DiscBinRun,
                         testing::Values(-1, static_cast<int>(RawMode::Mode1_2352),
                                         static_cast<int>(RawMode::Mode2_2352),
                                         static_cast<int>(RawMode::Mode2_2336)));

// A file name, whether openImage accepts it, and the code it reports.
struct Routing {
    const char* name;
    bool opens;
    int code;
};

// openImage goes by extension in any letter case: a plain image opens only under .iso and .bin; under .cue it is
// read as a sheet; every other name is taken for a CHD image.
TEST(DiscOpenImage, ChoosesTheFormatByExtension) {
    // Only the last extension counts, so disc.iso.gz is not a plain image. Code 3 comes from the
    // cue reader, which finds no data track, and code 2 from the CHD reader.
    const Routing cases[] = {
        {"disc.iso", true, 0},  {"disc.ISO", true, 0},  {"disc.Bin", true, 0},  {"disc.cue", false, 3},
        {"disc.CuE", false, 3}, {"disc.chd", false, 2}, {"disc.img", false, 2}, {"disc", false, 2},
        {"disc.iso.gz", false, 2},
    };
    // The same valid image is stored under every name, so a different outcome can only come from
    // the name.
    const Bytes image = readFile(fixture("xorriso.iso"));
    ScratchFolder scratch;
    for (const Routing& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch / c.name, image);
        Result result;
        auto source = openImage((scratch / c.name).string(), result);
        EXPECT_EQ(source != nullptr, c.opens);
        EXPECT_EQ(result.code, c.code);
        if (source) expectImage(*source, image);
    }
}

TEST(DiscNames, UpperChangesOnlyAsciiLowerCase) {
    EXPECT_EQ(upper("mode2/2352"), "MODE2/2352");
    // The two bytes of the UTF-8 letter pass through unchanged, while the z right after them is
    // still raised.
    EXPECT_EQ(upper("Track 01 \xc3\xa9z"), "TRACK 01 \xc3\xa9Z");
    EXPECT_EQ(upper(""), "");
    // The explicit length keeps the zero byte inside the string; without it the literal would end
    // after the first letter.
    EXPECT_EQ(upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(DiscNames, ExtensionStartsAtTheFileNamesLastDot) {
    // A dot in a folder name does not count, and the letter case is kept. A name that is nothing
    // but .iso is all extension, unlike with std::filesystem, and a trailing dot gives just the
    // dot.
    const std::pair<const char*, const char*> cases[] = {
        {"game.iso", ".iso"}, {"/a/b/game.tar.ZSO", ".ZSO"}, {"dir.v2/game", ""}, {".iso", ".iso"},
        {"game.", "."},       {"", ""},                      {"/a.b/", ""},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(fileExtension(path), extension) << path;
}

}  // namespace
}  // namespace disc_test
