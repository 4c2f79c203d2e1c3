// CHD images as sector sources: every sector of CD and DVD images made by chdman equals the ISO image they were
// made from, and the opening step reports each refusal with its code and sentence.
#include <gtest/gtest.h>

#include <cstring>

#include "chd_source.h"
#include "chd_test_support.h"

namespace {

using tessrin::disc::Result;
using tessrin::disc::detail::ChdSource;
using tessrin::disc::detail::kSectorBytes;
using tessrin::disc::detail::openChd;

// Opens intact images with openChd and reads them as 2048-byte sectors, whatever frame format the
// image stores. The sectors are compared with disc.iso, which is loaded once per process and
// shared. A second group of cases goes through the refusals and their result codes, and the last
// tests look into ChdSource for the pregap arithmetic and the hunk cache. The casts to ChdSource
// depend on openChd creating that type.
const std::vector<uint8_t>& iso() {
    static const std::vector<uint8_t> bytes = chd_test::readFile(chd_test::fixture("disc.iso"));
    return bytes;
}

// name serves as both the test name and the fixture's file name without its extension. startFrame
// is compared with the layout's firstUnit.
struct SourceCase {
    const char* name;
    uint32_t dataOffset;
    uint32_t startFrame;
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class ChdSourceImage : public testing::TestWithParam<SourceCase> {};

TEST_P(ChdSourceImage, EverySectorEqualsTheIso) {
    Result result;
    auto source = openChd(chd_test::fixture(std::string(GetParam().name) + ".chd"), result);
    ASSERT_NE(source, nullptr) << result.message;
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.message, "");
    auto& chd = static_cast<ChdSource&>(*source);
    EXPECT_EQ(chd.layout().dataOffset, GetParam().dataOffset);
    EXPECT_EQ(chd.layout().firstUnit, GetParam().startFrame);
    ASSERT_EQ(source->sectorCount(), iso().size() / kSectorBytes);
    std::vector<uint8_t> sector(kSectorBytes);
    for (uint32_t lba = 0; lba < source->sectorCount(); ++lba) {
        ASSERT_TRUE(source->readSector(lba, sector.data())) << "sector " << lba;
        ASSERT_EQ(std::memcmp(sector.data(), iso().data() + size_t(lba) * kSectorBytes, kSectorBytes), 0)
            << "sector " << lba;
    }
    // Valid sectors end at sectorCount() - 1, so the first number past them must fail instead of
    // returning data.
    EXPECT_FALSE(source->readSector(source->sectorCount(), sector.data()));
}

// An offset of 16 skips the sync and header of a raw mode 1 frame, 24 also skips the mode 2
// subheader, and 0 means that a unit begins with user data. Only cd_pregap starts later than unit
// 0, after its 150 stored pregap frames.
INSTANTIATE_TEST_SUITE_P(
    Chd, ChdSourceImage,
    testing::Values(SourceCase{"cd_mode1_default", 16, 0}, SourceCase{"cd_mode1_cdlz", 16, 0},
                    SourceCase{"cd_mode1_cdzl", 16, 0}, SourceCase{"cd_mode1_cdfl", 16, 0},
                    SourceCase{"cd_mode1_cdzs", 16, 0}, SourceCase{"cd_mode1_zlib", 16, 0},
                    SourceCase{"cd_mode1_none", 16, 0}, SourceCase{"cd_mode1_new_default", 16, 0},
                    SourceCase{"cd_mode1_small", 16, 0}, SourceCase{"cd_mode1_large", 16, 0},
                    SourceCase{"cd_mode2_default", 24, 0}, SourceCase{"cd_mode2_cdzs", 24, 0},
                    SourceCase{"cd_pregap", 16, 150}, SourceCase{"cd_mixed", 16, 0}, SourceCase{"cd_iso", 0, 0},
                    SourceCase{"dvd_default", 0, 0}, SourceCase{"dvd_zstd", 0, 0}, SourceCase{"hd_2048", 0, 0},
                    SourceCase{"raw_zlib", 0, 0}, SourceCase{"raw_lzma", 0, 0}, SourceCase{"raw_huff", 0, 0},
                    SourceCase{"raw_flac", 0, 0}, SourceCase{"raw_zstd", 0, 0}, SourceCase{"raw_none", 0, 0},
                    SourceCase{"raw_small", 0, 0}, SourceCase{"raw_large", 0, 0},
                    SourceCase{"track_order", 0, 0}, SourceCase{"older_track_form", 0, 0},
                    SourceCase{"frames_overflow", 0, 0}),
    chd_test::CaseName());

// path is a std::string because fixture() and sample() build it at run time; a pointer into their
// temporary results would dangle.
struct RefusalCase {
    const char* name;
    std::string path;
    int32_t code;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ChdSourceRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ChdSourceRefusal, ReportsCodeAndMessage) {
    Result result;
    EXPECT_EQ(openChd(GetParam().path, result), nullptr);
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(result.message, GetParam().message);
}

// A readable CHD can still be refused: v3.chd opens as an Image in other tests, but it holds a
// hard disk and so gets code 3. Code 5 covers both the child image and the unusable header, which
// only the sentences tell apart.
INSTANTIATE_TEST_SUITE_P(
    Chd, ChdSourceRefusal,
    testing::Values(
        RefusalCase{"missing", chd_test::fixture("missing.chd"), 1, "The disc image cannot be opened."},
        RefusalCase{"iso", chd_test::fixture("disc.iso"), 2, "This file is not a CHD disc image."},
        RefusalCase{"cue", chd_test::fixture("mode1.cue"), 2, "This file is not a CHD disc image."},
        RefusalCase{"child", chd_test::fixture("child.chd"), 5,
                    "This CHD needs a parent CHD file, which is not supported."},
        RefusalCase{"hardDisk", chd_test::sample("v3.chd"), 3, "This CHD is not a CD or DVD image."},
        RefusalCase{"unitTooSmallForType", chd_test::fixture("lying_type.chd"), 5, "The CHD file header is invalid."}),
    chd_test::CaseName());

TEST(ChdSource, PregapFramesComeBeforeSectorZero) {
    Result result;
    auto source = openChd(chd_test::fixture("cd_pregap.chd"), result);
    ASSERT_NE(source, nullptr);
    // FRAMES:2275 counts the 150 stored pregap frames; the track's own sectors are the other 2125.
    EXPECT_EQ(source->sectorCount(), 2125u);
}

TEST(ChdSource, CachesOneHunk) {
    Result result;
    auto source = openChd(chd_test::fixture("cd_mode1_default.chd"), result);
    ASSERT_NE(source, nullptr);
    auto& chd = static_cast<ChdSource&>(*source);
    std::vector<uint8_t> sector(kSectorBytes);
    // The track starts at unit 0, so sector 17 is frame 17 and lies in hunk 17 / 8 = 2. Going back
    // to sector 3 then replaces that hunk with hunk 0.
    ASSERT_TRUE(source->readSector(17, sector.data()));
    EXPECT_EQ(chd.cachedBlock(), 2u);  // 8 frames a hunk
    ASSERT_TRUE(source->readSector(3, sector.data()));
    EXPECT_EQ(chd.cachedBlock(), 0u);
    EXPECT_EQ(chd.layout().blockBytes, 19584u);
}

}  // namespace
