// ZSO images: files written by maxcso, and damaged or unusual files from our own generator.
#include <gtest/gtest.h>
#include <tessrin/disc/zso_source.h>

#include "fixtures.h"

namespace disc_test {
namespace {

using tessrin::disc::detail::ZsoSource;

// Runs ZsoSource over files from maxcso and over files put together by the fixture helpers, where
// single details can be spoiled. Generated images go through zsoOf and ZsoFile::bytes, then
// openBytes writes and opens them, and expectSector and expectUnreadable probe single sectors. The
// order of the probes matters, since a read may be served from the block kept by an earlier one.
// Faults that stop the open are tested apart from damage that shows only when a block is read.
constexpr uint32_t kPlain = 0x80000000u;

// An image of `sectors` sectors, each filled with a byte of its own.
Bytes filledImage(uint32_t sectors) {
    Bytes image;
    // Multiplying by the odd number 37 keeps the fill bytes of up to 256 neighbouring sectors
    // different: 1, 38, 75 and so on. A sector served from the wrong place therefore shows up.
    for (uint32_t lba = 0; lba < sectors; ++lba) image.insert(image.end(), kSector, static_cast<uint8_t>(lba * 37 + 1));
    return image;
}

std::unique_ptr<ZsoSource> openBytes(const ScratchFolder& scratch, const Bytes& file) {
    writeFile(scratch / "image.zso", file);
    Result result;
    return ZsoSource::open((scratch / "image.zso").string(), result);
}

void expectSector(ZsoSource& source, uint32_t lba, const Bytes& image) {
    Bytes sector(kSector);
    ASSERT_TRUE(source.readSector(lba, sector.data())) << lba;
    EXPECT_EQ(sector, sectorOf(image, lba)) << lba;
}

void expectUnreadable(ZsoSource& source, uint32_t lba) {
    Bytes sector(kSector);
    EXPECT_FALSE(source.readSector(lba, sector.data())) << lba;
}

class DiscZsoMaxcso : public testing::TestWithParam<const char*> {};

TEST_P(DiscZsoMaxcso, ReadsTheImageThatMaxcsoCompressed) {
    const Bytes image = readFile(fixture("xorriso.iso"));
    const Bytes file = readFile(fixture(GetParam()));
    // The tool stored some blocks plain and compressed others, so both kinds are read here.
    const size_t blocks = image.size() / (file[16] | file[17] << 8 | file[18] << 16);
    bool plain = false;
    bool compressed = false;
    for (size_t b = 0; b < blocks; ++b) ((zsoIndexEntry(file, b) & kPlain) != 0 ? plain : compressed) = true;
    EXPECT_TRUE(plain);
    EXPECT_TRUE(compressed);

    Result result;
    auto source = ZsoSource::open(fixture(GetParam()), result);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->sectorCount(), image.size() / kSector);
    Bytes all(image.size());
    ASSERT_TRUE(source->readSectors(0, source->sectorCount(), all.data()));
    EXPECT_EQ(all, image);
    // Backwards, so that every sector needs its block again.
    for (uint32_t lba = source->sectorCount(); lba-- > 0;) expectSector(*source, lba, image);
    expectUnreadable(*source, source->sectorCount());
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, DiscZsoMaxcso, testing::Values("maxcso.zso", "maxcso-8k.zso"));

TEST(DiscZso, OpensAnyAllowedLayout) {
    struct Case {
        uint32_t sectors;
        uint32_t blockSize;
        uint8_t alignShift;
        bool plain;
    };
    // Block sizes need not be powers of two: 6144 holds three sectors. Nine sectors in 4096-byte
    // blocks leave the last block half filled, and three sectors in 1 MiB leave one block that is
    // nearly all padding.
    const Case cases[] = {
        {6, 2048, 0, false}, {6, 2048, 0, true},  {9, 4096, 2, false},  {9, 8192, 4, true},
        {3, 1048576, 16, false}, {5, 6144, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockSize << " " << int{c.alignShift} << " " << c.plain);
        ScratchFolder scratch;
        const Bytes image = filledImage(c.sectors);
        ZsoFile zso = zsoOf(image, c.blockSize, c.plain);
        // Must be set before bytes() lays out the file. With shift 11, a 6144-byte block stored as
        // 6170 bytes takes up 8192, so the reader has to accept 2022 padding bytes after the LZ4
        // stream.
        zso.alignShift = c.alignShift;
        auto source = openBytes(scratch, zso.bytes());
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->sectorCount(), c.sectors);
        for (uint32_t lba = 0; lba < c.sectors; ++lba) expectSector(*source, lba, image);
        expectUnreadable(*source, c.sectors);
    }
}

TEST(DiscZso, TrailingPartialSectorIsNotReadable) {
    ScratchFolder scratch;
    ZsoFile zso = zsoOf(filledImage(3), 4096);
    // 4097 bytes still need both 4096-byte blocks, but hold only two whole sectors.
    zso.imageBytes = 4097;
    auto source = openBytes(scratch, zso.bytes());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->sectorCount(), 2u);
    zso.imageBytes = 2048 * 3 + 100;
    // Four sectors of data back the 6244 bytes, whose last 100 do not make a sector: 6244 / 2048
    // gives 3.
    zso.blocks = zsoOf(filledImage(4), 4096).blocks;
    source = openBytes(scratch, zso.bytes());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->sectorCount(), 3u);
}

TEST(DiscZso, RefusesUnusableHeadersAndIndexes) {
    const Bytes good = zsoOf(filledImage(4), 2048).bytes();
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    using tessrin::disc::detail::ZsoFailure;
    struct Case {
        const char* what;
        Bytes file;
        ZsoFailure reason;
    };
    const Case cases[] = {
        {"signature", patched(0, {'Z', 'I', 'S', '0'}), ZsoFailure::notZso},
        {"cso signature", patched(0, {'C', 'I', 'S', 'O'}), ZsoFailure::notZso},
        {"image size 0", patched(8, {0, 0, 0, 0, 0, 0, 0, 0}), ZsoFailure::headerInvalid},
        {"block size 0", patched(16, {0, 0, 0, 0}), ZsoFailure::headerInvalid},
        {"block size 1024", patched(16, {0, 4, 0, 0}), ZsoFailure::headerInvalid},
        {"block size 3072", patched(16, {0, 12, 0, 0}), ZsoFailure::headerInvalid},
        {"block size 2 MiB", patched(16, {0, 0, 32, 0}), ZsoFailure::headerInvalid},
        {"alignment shift 17", patched(21, {17}), ZsoFailure::headerInvalid},
        {"too many blocks", patched(8, {0, 8, 0, 0, 0x20, 0, 0, 0}), ZsoFailure::headerInvalid},
        {"index past the end", patched(4, {0, 0, 1, 0}), ZsoFailure::indexDamaged},
        {"index cut short", Bytes(good.begin(), good.begin() + kZsoIndexOffset + 10), ZsoFailure::indexDamaged},
        {"header cut short", Bytes(good.begin(), good.begin() + 23), ZsoFailure::notZso},
        {"empty file", Bytes{}, ZsoFailure::notZso},
    };
    ScratchFolder scratch;
    ASSERT_NE(openBytes(scratch, good), nullptr);
    for (const Case& c : cases) {
        writeFile(scratch / "image.zso", c.file);
        Result result;
        EXPECT_EQ(ZsoSource::open((scratch / "image.zso").string(), result), nullptr) << c.what;
        const Result expected = tessrin::disc::detail::resultOf(c.reason);
        EXPECT_EQ(result.code, expected.code) << c.what;
        EXPECT_EQ(result.message, expected.message) << c.what;
    }
    for (const std::string& path : {(scratch / "missing.zso").string(), scratch.path().string()}) {
        Result result;
        EXPECT_EQ(ZsoSource::open(path, result), nullptr) << path;
        EXPECT_EQ(result.code, 1) << path;
        EXPECT_EQ(result.message, kCannotOpen) << path;
    }
}

// One damaged block fails every read of its sectors, caches nothing, and leaves the other blocks readable.
TEST(DiscZso, DamagedBlockFailsOnlyItsOwnSectors) {
    // With 4096-byte blocks this makes four; the damaged block 1 holds sectors 2 and 3.
    const Bytes image = filledImage(8);
    struct Case {
        const char* what;
        void (*damage)(ZsoFile& zso);
    };
    // Cutting the stored form to 4000 bytes leaves fewer than the 4096 literals it promises.
    // {0x10, 7, 2, 0} gives one literal and then a match 2 bytes back, with only 1 byte decoded.
    // 0xF0 announces count bytes that never come, and 8193 is one more than 2 * 4096.
    const Case cases[] = {
        {"lz4 decodes short", [](ZsoFile& z) { z.blocks[1].stored = lz4Literals(Bytes(4095, 1)); }},
        {"lz4 literals overrun the block", [](ZsoFile& z) { z.blocks[1].stored = lz4Literals(Bytes(4097, 1)); }},
        {"lz4 literals overrun the input",
         [](ZsoFile& z) { z.blocks[1].stored.erase(z.blocks[1].stored.begin() + 4000, z.blocks[1].stored.end()); }},
        {"lz4 match before the block", [](ZsoFile& z) { z.blocks[1].stored = {0x10, 7, 2, 0}; }},
        {"lz4 token only", [](ZsoFile& z) { z.blocks[1].stored = {0xF0}; }},
        {"bytes after the lz4 stream", [](ZsoFile& z) { z.blocks[1].stored.push_back(0); }},
        {"empty compressed block", [](ZsoFile& z) { z.blocks[1].stored.clear(); }},
        {"plain block too short", [](ZsoFile& z) { z.blocks[1] = {Bytes(4095, 1), true}; }},
        {"stored form above twice the block", [](ZsoFile& z) { z.blocks[1] = {Bytes(8193, 1), true}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        ZsoFile zso = zsoOf(image, 4096);
        c.damage(zso);
        auto source = openBytes(scratch, zso.bytes());
        ASSERT_NE(source, nullptr);
        expectSector(*source, 0, image);
        expectUnreadable(*source, 2);
        expectUnreadable(*source, 3);
        expectSector(*source, 1, image);
        expectSector(*source, 4, image);
        expectUnreadable(*source, 3);
        expectSector(*source, 7, image);
    }
}

TEST(DiscZso, IndexOutOfOrderOrPastTheFileFailsTheBlock) {
    const Bytes image = filledImage(6);
    Bytes file = zsoOf(image, 2048).bytes();
    // Block n starts at 52 + 2057 * n, so entry 2 becomes 8280 while entry 3 stays 6223. Block 1
    // now stretches to 8280 too and is not read here.
    setZsoIndexEntry(file, 2, zsoIndexEntry(file, 4));
    // Entry 6 is the end of block 5; adding 5 puts it beyond the 12394-byte file. The open must
    // still succeed, with the fault surfacing only on the read.
    setZsoIndexEntry(file, 6, zsoIndexEntry(file, 6) + 5);
    ScratchFolder scratch;
    auto source = openBytes(scratch, file);
    ASSERT_NE(source, nullptr);
    expectSector(*source, 0, image);
    expectUnreadable(*source, 2);  // ends before it starts
    expectSector(*source, 3, image);
    expectUnreadable(*source, 5);  // runs past the end of the file
    expectSector(*source, 4, image);
}

TEST(DiscZso, PlainBlockUsesOnlyOneBlockOfItsStoredBytes) {
    const Bytes image = filledImage(4);
    ZsoFile zso = zsoOf(image, 4096, true);
    // 4396 stored bytes stay below twice the block size; the 300 bytes of 0xEE must be skipped,
    // and block 1 starts after them.
    zso.blocks[0].stored.resize(4096 + 300, 0xEE);
    ScratchFolder scratch;
    auto source = openBytes(scratch, zso.bytes());
    ASSERT_NE(source, nullptr);
    for (uint32_t lba = 0; lba < 4; ++lba) expectSector(*source, lba, image);
}

// A failed load may have written into the block buffer: the block read before it must be loaded again.
TEST(DiscZso, FailedLoadForgetsTheCachedBlock) {
    const Bytes image = filledImage(4);
    ZsoFile zso = zsoOf(image, 2048);
    // 100 literals decode before the bad match offset stops the block.
    Bytes bad = lz4Literals(Bytes(100, 0xCC));
    bad[0] |= 0x0F;
    // Offset 0x7FFF points 32767 bytes back with only 100 decoded; the last 0 ends the match
    // length.
    bad.insert(bad.end(), {0xFF, 0x7F, 0x00});
    zso.blocks[2].stored = bad;
    ScratchFolder scratch;
    auto source = openBytes(scratch, zso.bytes());
    ASSERT_NE(source, nullptr);
    expectSector(*source, 1, image);
    expectUnreadable(*source, 2);
    // Sector 1 is a whole block here; a buffer still marked as holding it could return 0xCC in the
    // first 100 bytes.
    expectSector(*source, 1, image);
}

TEST(DiscZso, OverlappingMatchRepeatsTheLastByte) {
    // One literal 'A', then a match of offset 1 and length 8, then the rest of the block as literals.
    Bytes block{0x14, 'A', 0x01, 0x00};
    // The low nibble 4 of 0x14 means length 8, since LZ4 matches start at 4. One literal and 8
    // copies make 9 bytes, leaving 2039.
    Bytes tail = lz4Literals(Bytes(2048 - 9, 'z'));
    block.insert(block.end(), tail.begin(), tail.end());
    ZsoFile zso;
    zso.imageBytes = 2048;
    zso.blocks = {{block, false}};
    ScratchFolder scratch;
    auto source = openBytes(scratch, zso.bytes());
    ASSERT_NE(source, nullptr);
    // With offset 1 the match reads bytes it has itself just written, so copying 8 bytes in one
    // piece would not give nine A's.
    Bytes expected(9, 'A');
    expected.resize(2048, 'z');
    expectSector(*source, 0, expected);
}

}  // namespace
}  // namespace disc_test
