// Damaged and lying CHD files: refused at open with the right code, or failing reads, never wrong sectors.
#include <gtest/gtest.h>

#include <cstring>

#include "chd_source.h"
#include "chd_test_support.h"
#include "hostile_chd.h"
#include "orvane/chd/chd.h"

namespace {

using orvane::chd::Error;
using orvane::chd::Image;
using tessrin::disc::Result;
using tessrin::disc::detail::kSectorBytes;
using tessrin::disc::detail::openChd;

// Read from disk once, at first use, and then shared by the tests of this process, since
// failedSectors compares against it sector by sector.
const std::vector<uint8_t>& iso() {
    static const std::vector<uint8_t> bytes = chd_test::readFile(chd_test::fixture("disc.iso"));
    return bytes;
}

// Parameterised tests have a slash in their name, which would name a folder in the scratch path:
// "IsRefusedAtOpen/magic" becomes "IsRefusedAtOpen_magic". The suite name is left out, so tests
// that may run at the same time need names that differ without it. It works only while a test is
// running.
std::string testName() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Opens `path` as a sector source; when it opens, every sector of the ISO either fails to read or equals it.
// Returns the number of failed reads, or -1 when the open failed.
int64_t failedSectors(const std::string& path, Result& result) {
    auto source = openChd(path, result);
    // -1 keeps a refusal apart from 0, an image that opened and read without a failure; callers
    // test for one, the other or both.
    if (source == nullptr) return -1;
    int64_t failed = 0;
    std::vector<uint8_t> sector(kSectorBytes);
    for (uint32_t lba = 0; lba < source->sectorCount(); ++lba) {
        // A failed read is an allowed outcome for a damaged image, so it is counted here and left
        // for the caller to judge.
        if (!source->readSector(lba, sector.data())) {
            ++failed;
            continue;
        }
        // Sectors that metadata claims beyond the image's data have nothing to compare with.
        if (size_t(lba) * kSectorBytes >= iso().size()) continue;
        // The check above looks only at where the sector starts, so the ISO has to be a whole
        // number of sectors for this comparison to stay inside it.
        if (std::memcmp(sector.data(), iso().data() + size_t(lba) * kSectorBytes, kSectorBytes) != 0) {
            ADD_FAILURE() << path << ": wrong data in sector " << lba;
            // The test has already failed at this point; stopping avoids one message per sector,
            // and the returned count then covers only the sectors before this one.
            break;
        }
    }
    return failed;
}

// CHD header fields are big-endian, so the highest byte goes first: 120 at offset 8 is written as
// 00 00 00 78. The four bytes must already exist, as nothing here grows the vector.
void setU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Joins the eight big-endian bytes at 40 to 47, where a version 5 header keeps the map's position.
// Older versions lay out their headers differently, so pass only version 5 images.
uint64_t mapOffset(const std::vector<uint8_t>& bytes) {
    uint64_t offset = 0;
    for (size_t i = 40; i < 48; ++i) offset = offset << 8 | bytes[i];
    return offset;
}

// One 32-bit overwrite of a good header, with the outcome expected at both levels: `error` from
// the CHD reader itself, `code` and `message` from the disc layer, which gives several reader
// errors the same text.
struct HeaderCase {
    const char* name;
    size_t at;
    uint32_t value;
    Error error;
    int32_t code;
    const char* message;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class ChdDamagedHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(ChdDamagedHeader, IsRefusedAtOpen) {
    // The copy must outlive both opens below, because its destructor removes the file.
    chd_test::PatchedCopy copy(chd_test::fixture("cd_mode1_default.chd"), testName());
    setU32(copy.bytes(), GetParam().at, GetParam().value);
    const std::string& path = copy.write();
    std::unique_ptr<Image> image;
    EXPECT_EQ(Image::open(path, image), GetParam().error);
    Result result;
    EXPECT_EQ(openChd(path, result), nullptr);
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(result.message, GetParam().message);
}

// Compared character for character with what openChd reports, so a change to the user's message
// has to be made here as well.
const char* const kDamaged = "The CHD file is damaged or incomplete.";
const char* const kUnsupported = "This CHD file uses an unsupported version.";

// Offsets 32, 40 and 48 start 64-bit fields, so a write at 32 or 40 changes the high half and one
// at 52 the low half. For the hunk count, 0x4740 << 32 logical bytes over hunks of 19584 bytes is
// about 4.0 billion, which still fits 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Chd, ChdDamagedHeader,
    testing::Values(HeaderCase{"magic", 0, 0x4E436F6D, Error::notChd, 2, "This file is not a CHD disc image."},
                    HeaderCase{"version6", 12, 6, Error::unsupportedVersion, 2, kUnsupported},
                    HeaderCase{"version2", 12, 2, Error::unsupportedVersion, 2, kUnsupported},
                    HeaderCase{"version0", 12, 0, Error::unsupportedVersion, 2, kUnsupported},
                    HeaderCase{"headerLength", 8, 120, Error::invalidFile, 5, kDamaged},
                    HeaderCase{"unknownCodec", 16, 0x61626364, Error::unsupportedCompression, 5, kDamaged},
                    HeaderCase{"codecNotForCd", 16, 0x61766875, Error::unsupportedCompression, 5, kDamaged},
                    HeaderCase{"hunkBytesZero", 56, 0, Error::invalidFile, 5, kDamaged},
                    HeaderCase{"unitBytesZero", 60, 0, Error::invalidFile, 5, kDamaged},
                    HeaderCase{"hunkNotWholeFrames", 56, 19583, Error::unsupportedCompression, 5, kDamaged},
                    HeaderCase{"mapOffsetPastEnd", 40, 0x7FFFFFFF, Error::invalidFile, 5, kDamaged},
                    // About four billion hunks for a map of a few kilobytes: refused before anything is sized
                    // by the count.
                    HeaderCase{"hunkCountBeyondTheMap", 32, 0x4740, Error::invalidFile, 5, kDamaged},
                    HeaderCase{"metadataPastEnd", 52, 0x7FFFFFFF, Error::invalidFile, 5, kDamaged},
                    HeaderCase{"parentHash", 104, 1, Error::requiresParent, 5,
                               "This CHD needs a parent CHD file, which is not supported."}),
    chd_test::CaseName());

// The code is 5 as for a damaged file, but the text differs, so only the message comparison tells
// the two refusals apart.
TEST(ChdDamage, UnitSizeThatDoesNotDivideTheHunkIsAnInvalidHeader) {
    chd_test::PatchedCopy copy(chd_test::fixture("raw_zlib.chd"), testName());
    setU32(copy.bytes(), 60, 3000);
    Result result;
    EXPECT_EQ(openChd(copy.write(), result), nullptr);
    EXPECT_EQ(result.code, 5);
    EXPECT_EQ(result.message, "The CHD file header is invalid.");
}

class ChdTruncated : public testing::TestWithParam<const char*> {};

TEST_P(ChdTruncated, NeverServesWrongSectors) {
    const auto whole = chd_test::readFile(chd_test::fixture(std::string(GetParam()) + ".chd"));
    // The short lengths cut inside the first fields, one byte before the end of the 124-byte
    // version 5 header and right after it; the others cut in the content, down to a loss of just
    // the last byte.
    for (const size_t length : {size_t(0), size_t(7), size_t(15), size_t(100), size_t(123), size_t(124),
                                size_t(300), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        chd_test::PatchedCopy copy(chd_test::fixture(std::string(GetParam()) + ".chd"), testName());
        copy.bytes().resize(length);
        Result result;
        const int64_t failed = failedSectors(copy.write(), result);
        // Both a refusal (-1) and some unreadable sectors (above 0) are fine; 0 would mean that
        // the cut went unnoticed.
        EXPECT_NE(failed, 0) << "length " << length;
        if (failed < 0) {
            EXPECT_NE(result.code, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdTruncated, testing::Values("cd_mode1_default", "raw_none", "cd_mode1_none"));

TEST(ChdDamage, DamagedMapIsRefused) {
    const auto whole = chd_test::readFile(chd_test::fixture("cd_mode1_default.chd"));
    const uint64_t map = mapOffset(whole);
    // Touches the map's own header as well as the packed entries that begin 16 bytes in, and ends
    // with the last byte of the file.
    for (const uint64_t at : {map, map + 10, map + 12, map + 16, map + 20, uint64_t(whole.size() - 1)}) {
        chd_test::PatchedCopy copy(chd_test::fixture("cd_mode1_default.chd"), testName());
        // XOR with a nonzero value changes the byte whatever it held, which storing a constant
        // would not ensure.
        copy.bytes()[at] ^= 0x24;
        Result result;
        EXPECT_EQ(openChd(copy.write(), result), nullptr) << "map byte " << at - map;
        EXPECT_EQ(result.code, 5);
        EXPECT_EQ(result.message, kDamaged);
    }
}

// A map that chains self references (hunk n names hunk n - 1, back to the one stored hunk) passes the map check
// but would cost each lookup a walk per link. A reference to the stored hunk reads as that hunk; one to another
// reference is refused, at every length of the chain and across the map's saved states.
TEST(ChdDamage, ChainedSelfReferencesAreRefusedWhereTheyStart) {
    constexpr uint32_t kHunks = 600;
    constexpr uint32_t kHunkBytes = 1 << 20;
    const orvane::hostile::ChdFile chain = orvane::hostile::selfChainChd(kHunks, kHunkBytes);
    // There is no source image to patch, so the file is written directly and the test removes it
    // itself at the end.
    const std::string path = std::string(ORVANE_TEST_BINARY_DIR) + "/chd_scratch_" + testName() + ".chd";
    chd_test::writeFile(path, chain.bytes);
    std::unique_ptr<Image> image;
    ASSERT_EQ(Image::open(path, image), Error::none);
    EXPECT_EQ(image->header().hunkCount, kHunks);
    const std::vector<uint8_t> stored = orvane::hostile::selfChainHunk(kHunkBytes);
    std::vector<uint8_t> hunk(kHunkBytes);
    for (const uint32_t number : {0u, 1u}) {
        // Clears what hunk 0 left behind, so that hunk 1 cannot pass on stale bytes.
        std::fill(hunk.begin(), hunk.end(), uint8_t(0));
        ASSERT_EQ(image->readHunk(number, hunk), Error::none) << "hunk " << number;
        EXPECT_EQ(hunk, stored) << "hunk " << number;
    }
    // Hunk 2 is the first whose target, hunk 1, is itself a reference, so the refusals start
    // there.
    for (uint32_t number = 2; number < kHunks; ++number)
        ASSERT_EQ(image->readHunk(number, hunk), Error::invalidFile) << "hunk " << number;
    // Backwards too, so each lookup starts from a saved state rather than from the one before.
    for (uint32_t number = kHunks; number-- > 2;)
        ASSERT_EQ(image->readHunk(number, hunk), Error::invalidFile) << "hunk " << number;
    // Refused reads must leave the image usable for the hunks that are good.
    EXPECT_EQ(image->readHunk(1, hunk), Error::none);
    image.reset();

    // As a disc: the DVD opens, its first hunk's sectors read, the rest fail.
    Result result;
    auto source = openChd(path, result);
    ASSERT_NE(source, nullptr) << result.message;
    std::vector<uint8_t> sector(kSectorBytes);
    EXPECT_TRUE(source->readSector(0, sector.data()));
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), stored.begin()));
    // The first sector of hunk 2: with sectors of 2048 bytes, 2 * 1048576 / 2048 is LBA 1024.
    EXPECT_FALSE(source->readSector(2 * kHunkBytes / kSectorBytes, sector.data()));
    source.reset();
    std::filesystem::remove(path);
}

class ChdFlippedPayload : public testing::TestWithParam<const char*> {};

TEST_P(ChdFlippedPayload, DamagedHunksFailToRead) {
    chd_test::PatchedCopy copy(chd_test::fixture(std::string(GetParam()) + ".chd"), testName());
    auto& bytes = copy.bytes();
    // Only bytes before the map are changed, so the image still opens and the damage has to be
    // noticed when hunks are read.
    const uint64_t end = mapOffset(bytes);
    // Starting a third of the way in keeps clear of the header. With a map at 900000 this flips 15
    // bytes, from 300000 to 860126.
    for (uint64_t at = end / 3; at < end; at += 40009) bytes[at] ^= 0x81;
    Result result;
    // A refusal at open gives -1 and fails here too, so the image must open and then lose at least
    // one sector.
    EXPECT_GT(failedSectors(copy.write(), result), 0) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdFlippedPayload,
                         testing::Values("cd_mode1_default", "cd_mode1_cdzl", "cd_mode1_cdfl", "cd_mode1_cdzs",
                                         "cd_mode1_large", "cd_mixed", "raw_lzma", "raw_huff", "raw_flac",
                                         "raw_zstd", "dvd_default"));

TEST(ChdDamage, FlippedBytesInALegacySampleFailTheCrc) {
    chd_test::PatchedCopy copy(chd_test::sample("v4.chd"), testName());
    auto& bytes = copy.bytes();
    for (size_t at = bytes.size() / 2; at < bytes.size(); at += 30011) bytes[at] ^= 0x10;
    const auto content = chd_test::readFile(chd_test::sample("v3-v4-content.bin"));
    std::unique_ptr<Image> image;
    // Opening must succeed despite the damage; each hunk then either reports an error or equals
    // the original content.
    ASSERT_EQ(Image::open(copy.write(), image), Error::none);
    std::vector<uint8_t> hunk(image->header().hunkBytes);
    int failed = 0;
    for (uint64_t h = 0; h < image->header().hunkCount; ++h) {
        if (image->readHunk(h, hunk) != Error::none) {
            ++failed;
            continue;
        }
        ASSERT_EQ(std::memcmp(hunk.data(), content.data() + h * hunk.size(), hunk.size()), 0) << "hunk " << h;
    }
    EXPECT_GT(failed, 0);
}

TEST(ChdDamage, LegacyMapWithoutEndCookieIsRefused) {
    chd_test::PatchedCopy copy(chd_test::sample("v3.chd"), testName());
    // Only the case of some letters changes, so every offset in the file stays valid and the
    // cookie is the one thing wrong.
    ASSERT_TRUE(copy.replace("EndOfListCookie", "EndOfListCOOKIE"));
    std::unique_ptr<Image> image;
    EXPECT_EQ(Image::open(copy.write(), image), Error::invalidFile);
}

struct LieCase {
    const char* name;
    const char* image;
    const char* from;
    const char* to;
    int32_t code;
    // Where the user data starts within a stored frame. Refused cases leave it 0, as the test
    // returns before looking at it.
    uint32_t dataOffset;
};

void PrintTo(const LieCase& c, std::ostream* out) { *out << c.name; }

class ChdLyingMetadata : public testing::TestWithParam<LieCase> {};

TEST_P(ChdLyingMetadata, OpensAsDescribedOrIsRefused) {
    const LieCase& c = GetParam();
    chd_test::PatchedCopy copy(chd_test::fixture(std::string(c.image) + ".chd"), testName());
    // Fails when the fixture no longer holds the text, which would otherwise leave the image
    // unpatched and the case without meaning.
    ASSERT_TRUE(copy.replace(c.from, c.to));
    Result result;
    auto source = openChd(copy.write(), result);
    EXPECT_EQ(result.code, c.code) << result.message;
    if (c.code != 0) {
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(result.message, "This CHD is not a CD or DVD image.");
        return;
    }
    ASSERT_NE(source, nullptr);
    // The cast is unchecked and relies on openChd returning a ChdSource.
    EXPECT_EQ(static_cast<tessrin::disc::detail::ChdSource&>(*source).layout().dataOffset, c.dataOffset);
    // Lets go of the file before write() below truncates and rewrites it.
    source.reset();
    // Failed reads are allowed, since a track may claim more frames than are stored; wrong data is
    // reported inside failedSectors.
    EXPECT_GE(failedSectors(copy.write(), result), 0);
}

// Replacements keep the length of the original, hence FRAMES:0000 and TYPO:, because replace()
// refuses any other. The two relabelled modes keep the offset of the sectors really stored: mode 1
// data called MODE2_RAW still starts at 16, not 24.
INSTANTIATE_TEST_SUITE_P(
    Chd, ChdLyingMetadata,
    testing::Values(LieCase{"mode1CalledMode2", "cd_mode1_cdlz", "TYPE:MODE1_RAW", "TYPE:MODE2_RAW", 0, 16},
                    LieCase{"mode2CalledMode1", "cd_mode2_default", "TYPE:MODE2_RAW", "TYPE:MODE1_RAW", 0, 24},
                    LieCase{"moreFramesThanStored", "cd_mode1_cdlz", "FRAMES:2125", "FRAMES:9125", 0, 16},
                    LieCase{"noFrames", "cd_mode1_cdlz", "FRAMES:2125", "FRAMES:0000", 3, 0},
                    LieCase{"noTrackOne", "cd_mode1_cdlz", "TRACK:1", "TRACK:7", 3, 0},
                    LieCase{"unparsable", "cd_mode1_cdlz", "TYPE:", "TYPO:", 3, 0},
                    LieCase{"pregapCoversTheTrack", "cd_pregap", "FRAMES:2275", "FRAMES:0150", 3, 0}),
    chd_test::CaseName());

}  // namespace
