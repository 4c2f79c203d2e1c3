// The CHD reader against chdman's images and the version 3/4 samples: every hunk equal to the source bytes,
// header fields, metadata lookups, checksums and CD parity regeneration.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "cd_codecs.h"
#include "chd_test_support.h"
#include "crc16.h"
#include "orvane/chd/chd.h"

namespace {

using orvane::chd::Error;
using orvane::chd::Image;
using orvane::chd::makeTag;

// A failed open is recorded without ending the test, and the pointer comes back null, so callers
// assert on it before use.
std::unique_ptr<Image> openImage(const std::string& path) {
    std::unique_ptr<Image> image;
    EXPECT_EQ(Image::open(path, image), Error::none) << path;
    return image;
}

// Every hunk of `path` must equal the matching bytes of `source` (what chdman stores past its end is not
// defined).
void expectHunksEqual(const std::string& path, const std::vector<uint8_t>& source) {
    // The assertions in this helper end only the helper; the calling test is marked as failed but
    // carries on.
    const auto image = openImage(path);
    ASSERT_NE(image, nullptr);
    const auto& header = image->header();
    // Has to hold before the loop: with equal sizes, each hunk's start lies within the source and
    // the subtraction below cannot wrap.
    ASSERT_EQ(header.logicalBytes, source.size()) << path;
    std::vector<uint8_t> hunk(header.hunkBytes);
    for (uint64_t h = 0; h < header.hunkCount; ++h) {
        ASSERT_EQ(image->readHunk(h, hunk), Error::none) << path << " hunk " << h;
        const uint64_t from = h * header.hunkBytes;
        // The last hunk may reach past the source. With 4096-byte hunks and 10000 bytes, hunk 2
        // starts at 8192 and only 1808 bytes are compared.
        const uint64_t present = std::min<uint64_t>(header.hunkBytes, source.size() - from);
        ASSERT_TRUE(std::equal(hunk.begin(), hunk.begin() + ptrdiff_t(present), source.begin() + ptrdiff_t(from)))
            << path << " hunk " << h;
    }
}

class ChdImageOfIso : public testing::TestWithParam<const char*> {};

TEST_P(ChdImageOfIso, EveryHunkEqualsTheSource) {
    // Static, so the ISO is read once for all the images in the list.
    static const std::vector<uint8_t> iso = chd_test::readFile(chd_test::fixture("disc.iso"));
    expectHunksEqual(chd_test::fixture(std::string(GetParam()) + ".chd"), iso);
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdImageOfIso,
                         testing::Values("raw_zlib", "raw_lzma", "raw_huff", "raw_flac", "raw_zstd", "raw_none",
                                         "raw_small", "raw_large", "hd_2048", "dvd_default", "dvd_zstd", "parent"));

// chdman points every self reference at the hunk that holds the data, which the reader relies on: runs of one
// repeated hunk and repeated sequences of hunks read back from both versions' images.
TEST(ChdImage, RepeatedHunksReadBackThroughTheirSelfReferences) {
    const std::vector<uint8_t> repeats = chd_test::readFile(chd_test::fixture("repeats.bin"));
    // readFile returns an empty vector for a file it cannot open; this stops the test at that
    // cause rather than at a size mismatch.
    ASSERT_FALSE(repeats.empty());
    for (const char* name : {"repeats_old.chd", "repeats_new.chd"}) expectHunksEqual(chd_test::fixture(name), repeats);
}

class ChdLegacySample : public testing::TestWithParam<uint32_t> {};

// Both versions hold the same content, so one source file serves the two, and only the version
// number differs in what is expected.
TEST_P(ChdLegacySample, ReadsLikeItsContent) {
    const std::string path = chd_test::sample("v" + std::to_string(GetParam()) + ".chd");
    expectHunksEqual(path, chd_test::readFile(chd_test::sample("v3-v4-content.bin")));
    const auto image = openImage(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header().version, GetParam());
    EXPECT_EQ(image->header().hunkBytes, 4096u);
    EXPECT_EQ(image->header().unitBytes, 512u);  // from the GDDD entry
    // Agrees with the geometry text below: 4 cylinders * 16 heads * 32 sectors is 2048 units,
    // which at 512 bytes make 1 MiB.
    EXPECT_EQ(image->header().unitCount, 2048u);
    // Zero-filled and longer than the entry, so the string comparison below finds a terminator.
    std::array<uint8_t, 64> text{};
    uint32_t length = 0;
    ASSERT_EQ(image->readMetadata(makeTag("GDDD"), 0, text, length), Error::none);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), "CYLS:4,HEADS:16,SECS:32,BPS:512");
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdLegacySample, testing::Values(3u, 4u));

struct GeometryCase {
    const char* name;
    const char* sectorBytes;  // replaces "512" in the GDDD entry's "BPS:512"
    // The expected unit size; 4096 in a case is the sample's hunk size, used when the text gives
    // no usable number.
    uint32_t unitBytes;
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class ChdLegacyGeometry : public testing::TestWithParam<GeometryCase> {};

// The unit size of a version 3/4 hard disk comes from its geometry text; a number that is not a plain decimal
// of 32 bits leaves the hunk size.
TEST_P(ChdLegacyGeometry, UnitSizeComesFromTheSectorBytes) {
    chd_test::PatchedCopy copy(chd_test::sample("v3.chd"), std::string("geometry_") + GetParam().name);
    // The substitute must be three characters like "512", because replace() refuses a text of
    // another length; that is why zero is written "000".
    ASSERT_TRUE(copy.replace("BPS:512", std::string("BPS:") + GetParam().sectorBytes));
    const auto image = openImage(copy.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header().unitBytes, GetParam().unitBytes);
}

INSTANTIATE_TEST_SUITE_P(Chd, ChdLegacyGeometry,
                         testing::Values(GeometryCase{"other", "256", 256}, GeometryCase{"zero", "000", 4096},
                                         GeometryCase{"negative", "-12", 4096}, GeometryCase{"text", "x12", 4096}),
                         chd_test::CaseName());

TEST(ChdImage, HeaderOfACdImage) {
    const auto image = openImage(chd_test::fixture("cd_mixed.chd"));
    ASSERT_NE(image, nullptr);
    const auto& header = image->header();
    EXPECT_EQ(header.version, 5u);
    EXPECT_EQ(header.hunkBytes, 19584u);
    // A CD frame is stored as 2352 sector bytes and 96 subcode bytes, and eight such frames make
    // the 19584-byte hunk.
    EXPECT_EQ(header.unitBytes, 2448u);
    // 2125 data frames padded to 2128, then 450 audio frames padded to 452.
    EXPECT_EQ(header.unitCount, 2580u);
    EXPECT_EQ(header.logicalBytes, 2580u * 2448u);
    // Rounds up: 2580 frames in eights are 322.5, so there are 323 hunks and the last one is half
    // used.
    EXPECT_EQ(header.hunkCount, (2580u + 7) / 8);
}

TEST(ChdImage, MetadataByTagAndIndex) {
    const auto image = openImage(chd_test::fixture("cd_mixed.chd"));
    ASSERT_NE(image, nullptr);
    std::array<uint8_t, 256> text{};
    uint32_t length = 0;
    ASSERT_EQ(image->readMetadata(makeTag("CHT2"), 1, text, length), Error::none);
    const std::string track2(reinterpret_cast<const char*>(text.data()));
    EXPECT_EQ(track2, "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:450 PREGAP:150 PGTYPE:VAUDIO PGSUB:NONE POSTGAP:0");
    // The stored length counts the terminating zero byte.
    EXPECT_EQ(length, track2.size() + 1);

    std::array<uint8_t, 8> small{};
    // A buffer that is too small is no error: it receives the first eight bytes without a
    // terminator, while `length` still gives the full size, by which a caller can tell that the
    // text was cut.
    ASSERT_EQ(image->readMetadata(makeTag("CHT2"), 0, small, length), Error::none);
    EXPECT_EQ(std::string(small.begin(), small.end()), "TRACK:1 ");
    EXPECT_GT(length, small.size());

    // Index 2 is one past the two tracks. An index too high and a tag that is absent give the same
    // error.
    EXPECT_EQ(image->readMetadata(makeTag("CHT2"), 2, text, length), Error::metadataNotFound);
    EXPECT_EQ(image->readMetadata(makeTag("DVD "), 0, text, length), Error::metadataNotFound);
}

TEST(ChdImage, CdFramesHoldTheTrackBytes) {
    const auto image = openImage(chd_test::fixture("cd_mixed.chd"));
    ASSERT_NE(image, nullptr);
    const auto data = chd_test::readFile(chd_test::fixture("mode1.bin"));
    const auto audio = chd_test::readFile(chd_test::fixture("audio.bin"));
    std::vector<uint8_t> hunk(image->header().hunkBytes);
    // No hunk has this number, so the first call of `frame` loads one.
    uint64_t cached = ~uint64_t(0);
    // Finds a frame inside its hunk and keeps the last hunk loaded, so walking frames in order
    // reads each hunk once. Frame 2130 is in hunk 266 at 2 * 2448 = 4896. The pointer is good only
    // until a call that loads another hunk, since they share one buffer.
    const auto frame = [&](uint64_t number) {
        if (number / 8 != cached) {
            EXPECT_EQ(image->readHunk(number / 8, hunk), Error::none);
            cached = number / 8;
        }
        return hunk.data() + number % 8 * 2448;
    };
    // Track files hold 2352 bytes a frame; the other 96 of a stored frame are not compared.
    const size_t frames = data.size() / 2352;
    for (size_t f = 0; f < frames; ++f)
        ASSERT_EQ(std::memcmp(frame(f), data.data() + f * 2352, 2352), 0) << "data frame " << f;
    // Audio is stored with big-endian samples and starts at the next multiple of four frames.
    const size_t audioStart = (frames + 3) / 4 * 4;
    for (size_t f = 0; f < audio.size() / 2352; ++f) {
        const uint8_t* stored = frame(audioStart + f);
        const uint8_t* source = audio.data() + f * 2352;
        // Compares each 16-bit sample with its two bytes swapped, as the source file is
        // little-endian.
        for (size_t i = 0; i < 2352; i += 2)
            ASSERT_TRUE(stored[i] == source[i + 1] && stored[i + 1] == source[i]) << "audio frame " << f;
    }
}

TEST(ChdImage, RefusesWhatItCannotRead) {
    // Shared by the three attempts, so the last check shows that none of them left an image
    // behind.
    std::unique_ptr<Image> image;
    EXPECT_EQ(Image::open(chd_test::fixture("missing.chd"), image), Error::cannotOpen);
    EXPECT_EQ(Image::open(chd_test::fixture("disc.iso"), image), Error::notChd);
    EXPECT_EQ(Image::open(chd_test::fixture("child.chd"), image), Error::requiresParent);
    EXPECT_EQ(image, nullptr);
}

TEST(ChdImage, HunkNumberAndBufferAreChecked) {
    const auto image = openImage(chd_test::fixture("raw_zlib.chd"));
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> hunk(image->header().hunkBytes);
    // Hunks are numbered from 0, so the count itself is the first number out of range.
    EXPECT_EQ(image->readHunk(image->header().hunkCount, hunk), Error::hunkOutOfRange);
    // One byte short is enough for a refusal; the good read after it shows that neither error
    // harmed the image.
    EXPECT_EQ(image->readHunk(0, std::span<uint8_t>(hunk).first(hunk.size() - 1)), Error::bufferTooSmall);
    EXPECT_EQ(image->readHunk(0, hunk), Error::none);
}

TEST(ChdImage, ErrorsHaveDescriptions) {
    EXPECT_STREQ(orvane::chd::toString(Error::requiresParent), "the CHD file needs a parent CHD file");
    EXPECT_STREQ(orvane::chd::toString(Error::metadataNotFound), "the metadata entry does not exist");
}

TEST(ChdChecksums, Crc16CheckValue) {
    const std::string text = "123456789";
    // 0x29B1 is the well-known check value of the CRC-16 with polynomial 0x1021 and start value
    // 0xFFFF for these nine digits.
    EXPECT_EQ(orvane::chd::detail::crc16({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0x29B1);
}

// Eight bytes at a time must agree with one bit at a time, for every length around the block size and on.
TEST(ChdChecksums, Crc16OfEveryLengthMatchesTheBitwiseDefinition) {
    std::vector<uint8_t> bytes(100);
    // The factor is odd, so the 100 values all differ modulo 256 and a skipped or swapped byte
    // does not go unseen because of equal neighbours.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + 7);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        // Length 0 leaves this start value as the expected result, so the empty input is covered
        // too.
        uint16_t expected = 0xFFFF;
        for (size_t i = 0; i < length; ++i) {
            // The CRC takes the highest bit first, so each byte enters at the top of the register,
            // and bit 15 decides whether the polynomial is applied.
            expected ^= uint16_t(bytes[i] << 8);
            for (int bit = 0; bit < 8; ++bit)
                expected = uint16_t((expected & 0x8000) != 0 ? (expected << 1) ^ 0x1021 : expected << 1);
        }
        EXPECT_EQ(orvane::chd::detail::crc16(std::span(bytes).first(length)), expected) << "length " << length;
    }
}

TEST(ChdChecksums, Mode1ParityOfAnEmptySector) {
    // Mode 1 sector at LBA 0 with zero user data and its EDC: a published test vector.
    std::array<uint8_t, 2352> sector{};
    // The address 00:02:00 followed by mode 1; LBA 0 lies two seconds, or 150 frames, into the
    // disc's time.
    const uint8_t header[] = {0x00, 0x02, 0x00, 0x01};
    std::copy(std::begin(header), std::end(header), sector.begin() + 12);
    const uint8_t edc[] = {0xC5, 0x13, 0x68, 0x2B};
    // 0x810 is 2064, just after the 16 bytes of sync and header and the 2048 of user data.
    std::copy(std::begin(edc), std::end(edc), sector.begin() + 0x810);
    // The header and EDC must be in place first, because the parity is computed over them.
    orvane::chd::detail::writeSyncAndParity(sector);
    // One byte from each parity block, P from 0x81C and Q from 0x8C8, shows which one is off; the
    // CRC below covers the sync and all remaining bytes.
    EXPECT_EQ(sector[0x81D], 0xF7);
    EXPECT_EQ(sector[0x8C9], 0x41);
    EXPECT_EQ(crc32(0, sector.data(), uInt(sector.size())), 0xD12AD343u);
}

}  // namespace
