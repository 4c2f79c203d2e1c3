// The strict ISO9660 walk over small images laid out record by record, where no writer makes the damage.
#include "orvane/importer/iso9660.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace orvane::importer;
// Builds tiny disc images in memory and runs the importer's volume check, extent reader, directory
// walk and name lookup over them. The put helpers write just the fields these tests need into a
// zero-filled MemorySource, and a test then alters single bytes, marks sectors as bad or adds
// stray records before walking. Later writes simply overwrite earlier ones, so one source can
// serve several cases in turn. The walk reports through its return value and the list of files,
// and the refusal tests check the return value.
constexpr uint32_t kSector = 2048;

// Sectors in memory; reads past the end or listed as bad fail.
class MemorySource final : public SectorSource {
public:
    // The zero fill matters: a zero where a record length is expected marks the rest of that
    // directory sector as unused, so putDirectory needs no terminator. Widening to size_t first
    // keeps the product out of 32-bit arithmetic.
    explicit MemorySource(uint32_t sectors) : bytes(std::size_t{sectors} * kSector, 0) {}
    uint32_t sectorCount() const override { return static_cast<uint32_t>(bytes.size() / kSector); }
    bool readSector(uint32_t lba, uint8_t* out) override {
        if (lba >= sectorCount() || badSectors.count(lba) != 0) {
            return false;
        }
        std::memcpy(out, bytes.data() + std::size_t{lba} * kSector, kSector);
        return true;
    }
    std::vector<uint8_t> bytes;
    // Only the presence of a key counts; the mapped value is never looked at.
    std::map<uint32_t, bool> badSectors;
};

struct Entry {
    std::string identifier;
    uint32_t lba;
    uint32_t size;
    bool directory = false;
    bool moreExtents = false;  // the multi-extent flag: another extent of this file follows
};

// Writes the least significant byte first, so 2048 becomes 00 08 00 00. ISO9660 stores these
// numbers in both byte orders; the big-endian half that follows is left zero.
void put32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// One directory record at `at`; returns its length.
std::size_t putRecord(std::vector<uint8_t>& bytes, std::size_t at, const Entry& entry) {
    // 33 fixed bytes plus the identifier, rounded up to an even length: "A;1" gives 37 & ~1 = 36,
    // and "FILE;1" gives 40.
    const std::size_t length = (33 + entry.identifier.size() + 1) & ~std::size_t{1};
    bytes[at] = static_cast<uint8_t>(length);
    put32(bytes, at + 2, entry.lba);
    put32(bytes, at + 10, entry.size);
    bytes[at + 25] = static_cast<uint8_t>((entry.directory ? 0x02 : 0) | (entry.moreExtents ? 0x80 : 0));
    bytes[at + 32] = static_cast<uint8_t>(entry.identifier.size());
    std::memcpy(&bytes[at + 33], entry.identifier.data(), entry.identifier.size());
    return length;
}

// A directory at `lba`: its "." and ".." records, then `entries`, packed from the start of the extent.
void putDirectory(MemorySource& source, uint32_t lba, const std::vector<Entry>& entries) {
    std::size_t at = std::size_t{lba} * kSector;
    // The identifiers of these two records are the single bytes 0 and 1, so each record takes 34
    // bytes and the first entry starts at offset 68. Both point at this directory with a size of
    // one sector, even where ".." should name a parent or the walk is given a larger size.
    at += putRecord(source.bytes, at, {std::string(1, '\0'), lba, kSector, true});
    at += putRecord(source.bytes, at, {std::string(1, '\1'), lba, kSector, true});
    // Nothing here stops at a sector boundary, so callers must pass entries that fit in the
    // sector.
    for (const Entry& entry : entries) {
        at += putRecord(source.bytes, at, entry);
    }
}

void putVolumeDescriptor(MemorySource& source, uint32_t rootLba, uint32_t rootSize) {
    uint8_t* pvd = source.bytes.data() + 16 * kSector;
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    // The root's directory record sits at byte 156 of the descriptor; its location is 2 bytes in
    // (158) and its size 10 bytes in (166), the same layout putRecord uses.
    put32(source.bytes, 16 * kSector + 158, rootLba);
    put32(source.bytes, 16 * kSector + 166, rootSize);
}

std::vector<std::string> pathsOf(const std::vector<File>& files) {
    std::vector<std::string> paths;
    for (const File& file : files) {
        paths.push_back(file.path);
    }
    return paths;
}

// Tests using this helper must put their root directory at sector 20. A larger `rootSize` makes
// the walk go on into sector 21 and beyond.
bool walkRoot(MemorySource& source, std::vector<File>& files, uint32_t rootSize = kSector) {
    return walk(source, 20, rootSize, "", 0, files);
}

TEST(ImporterIso9660, VolumeCheckNeedsPrimaryDescriptorAtSector16) {
    // Eighteen sectors make sector 16 readable, so the first refusal comes from its zero content
    // and not from a failed read.
    MemorySource source(18);
    EXPECT_FALSE(checkVolume(source));
    putVolumeDescriptor(source, 20, 4096);
    const auto root = checkVolume(source);
    ASSERT_TRUE(root);
    // Sector 20 lies beyond this 18-sector source, so the check reports the root's place without
    // reading it or testing its range.
    EXPECT_EQ(root->lba, 20u);
    EXPECT_EQ(root->size, 4096u);

    source.bytes[16 * kSector] = 2;
    EXPECT_FALSE(checkVolume(source)) << "supplementary descriptor type";
    // The type is restored first, so that the changed last character of the identifier, "CD002",
    // is the only reason left to refuse.
    source.bytes[16 * kSector] = 1;
    source.bytes[16 * kSector + 5] = '2';
    EXPECT_FALSE(checkVolume(source)) << "wrong identifier";

    // Sixteen sectors are numbered 0 to 15, so the descriptor's sector is the first one past the
    // end.
    MemorySource tooShort(16);
    EXPECT_FALSE(checkVolume(tooShort));
    MemorySource unreadable(18);
    putVolumeDescriptor(unreadable, 20, 4096);
    unreadable.badSectors[16] = true;
    EXPECT_FALSE(checkVolume(unreadable));
}

TEST(ImporterIso9660, ReadExtentReadsWholeSectorsInsideTheSource) {
    MemorySource source(4);
    source.bytes[2 * kSector] = 7;
    std::vector<uint8_t> buffer(3, 1);
    // 2049 bytes need two sectors, so the buffer's 3 old bytes give way to 4096 and are not cut
    // back to the requested length.
    ASSERT_TRUE(readExtent(source, 2, 2049, buffer));
    EXPECT_EQ(buffer.size(), 2 * kSector);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_TRUE(readExtent(source, 2, 0, buffer)) << "a length of 0 reads nothing";
    EXPECT_TRUE(buffer.empty());
    EXPECT_FALSE(readExtent(source, 3, 2049, buffer)) << "runs past the end";
    // Two sectors from 0xFFFFFFFF would end at 1 in 32-bit arithmetic and seem to lie inside the
    // source.
    EXPECT_FALSE(readExtent(source, 0xFFFFFFFF, 4096, buffer)) << "sum computed in 64 bits";
    // Sector 2 still reads well; one failing sector is enough to fail the whole extent.
    source.badSectors[3] = true;
    EXPECT_FALSE(readExtent(source, 2, 4096, buffer));
}

// The version after ";" goes first, then a trailing dot: "README.;1" becomes "README." and then
// "README". Letter case is kept.
TEST(ImporterIso9660, NormalisesIdentifiers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SYSTEM.CNF;1", "SYSTEM.CNF"}, {"README.;1", "README"}, {"PLAIN", "PLAIN"},
        {"TRAIL.", "TRAIL"},            {"lower.txt;2", "lower.txt"},
    };
    for (const auto& [identifier, expected] : cases) {
        MemorySource source(40);
        putDirectory(source, 20, {{identifier, 30, 5}});
        std::vector<File> files;
        ASSERT_TRUE(walkRoot(source, files)) << identifier;
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].path, expected) << identifier;
        EXPECT_EQ(files[0].lba, 30u);
        EXPECT_EQ(files[0].size, 5u);
    }
}

TEST(ImporterIso9660, RefusesUnsafeNames) {
    // "..;1" and ".." normalise to "." by the trailing-dot rule; control bytes would reach file names and the
    // importer's output lines.
    for (const std::string& identifier :
         std::vector<std::string>{"A/B;1", "A\\B;1", "...;1", "...", ";1", ".;1", "..;1", "..", std::string("A\0B;1", 5),
                                  "/", "\\", "A\nB;1", "A\rB", "\x1F;1", "DEL\x7F;1"}) {
        MemorySource source(40);
        // The good record comes first, so the walk must fail as a whole and not just skip the bad
        // name. The NUL case above is built with an explicit length of 5, since a plain literal
        // would end at "A".
        putDirectory(source, 20, {{"GOOD;1", 30, 5}, {identifier, 31, 5}});
        std::vector<File> files;
        EXPECT_FALSE(walkRoot(source, files)) << identifier;
    }
}

TEST(ImporterIso9660, ListsSubtreesDepthFirstInRecordOrder) {
    MemorySource source(40);
    // Folders are not listed themselves, so EMPTY leaves no trace, and everything below DIR comes
    // before Z because DIR's record does.
    putDirectory(source, 20, {{"A;1", 30, 1}, {"DIR", 21, kSector, true}, {"EMPTY", 23, kSector, true}, {"Z;1", 31, 1}});
    putDirectory(source, 21, {{"B;1", 32, 1}, {"SUB", 22, kSector, true}});
    putDirectory(source, 22, {{"C;1", 33, 1}});
    putDirectory(source, 23, {});
    std::vector<File> files;
    ASSERT_TRUE(walkRoot(source, files));
    EXPECT_EQ(pathsOf(files), (std::vector<std::string>{"A", "DIR/B", "DIR/SUB/C", "Z"}));
}

TEST(ImporterIso9660, RootOfOnlyDirectoriesListsTheirFiles) {
    MemorySource source(40);
    putDirectory(source, 20, {{"ONE", 21, kSector, true}, {"TWO", 22, kSector, true}});
    putDirectory(source, 21, {{"X;1", 30, 1}});
    putDirectory(source, 22, {{"Y;1", 31, 1}});
    std::vector<File> files;
    ASSERT_TRUE(walkRoot(source, files));
    EXPECT_EQ(pathsOf(files), (std::vector<std::string>{"ONE/X", "TWO/Y"}));
}

TEST(ImporterIso9660, SkipsTheRestOfASectorAfterAZeroLength) {
    MemorySource source(40);
    // FIRST;1 takes 40 bytes from offset 68, so the zero length is met at 108, well before the
    // hidden record at 200.
    putDirectory(source, 20, {{"FIRST;1", 30, 1}});
    // A record after a zero byte in the same sector is not read; the next sector is.
    putRecord(source.bytes, 20 * kSector + 200, {"HIDDEN;1", 31, 1});
    putRecord(source.bytes, 21 * kSector, {"SECOND;1", 32, 1});
    std::vector<File> files;
    ASSERT_TRUE(walkRoot(source, files, 2 * kSector));
    EXPECT_EQ(pathsOf(files), (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST(ImporterIso9660, RefusesMalformedRecords) {
    struct Case {
        const char* what;
        std::size_t offset;  // inside the root's first record after ".." (at 68)
        uint8_t value;
    };
    for (const Case& bad : {Case{"record shorter than 34 bytes", 0, 33},
                            Case{"identifier longer than its record", 32, 30}}) {
        MemorySource source(40);
        putDirectory(source, 20, {{"FILE;1", 30, 1}});
        // FILE;1 has a record of 40 bytes. A length of 33 is below the smallest record, while an
        // identifier of 30 bytes would need 33 + 30 = 63 bytes and overrun the 40.
        source.bytes[20 * kSector + 68 + bad.offset] = bad.value;
        std::vector<File> files;
        EXPECT_FALSE(walkRoot(source, files)) << bad.what;
    }
}

TEST(ImporterIso9660, RefusesARecordCrossingTheEndOfItsExtent) {
    // 52 records of 38 bytes after "." and ".." end at byte 2044 of the one-sector directory.
    std::vector<Entry> entries;
    for (int i = 10; i < 62; ++i) {
        entries.push_back({"F" + std::to_string(i) + ";1", 30, 1});
    }
    MemorySource source(40);
    putDirectory(source, 20, entries);
    std::vector<File> files;
    // The 4 bytes left over are zero, which ends the sector normally, so a nearly full directory
    // is still valid.
    ASSERT_TRUE(walkRoot(source, files));
    EXPECT_EQ(files.size(), 52u);

    // This record needs 40 bytes where 4 remain. Its tail spills into sector 21, outside the
    // extent the walk was given.
    putRecord(source.bytes, 20 * kSector + 2044, {"EDGE;1", 30, 1});
    files.clear();
    EXPECT_FALSE(walkRoot(source, files));
}

TEST(ImporterIso9660, RefusesUnreadableOrOutOfRangeDirectories) {
    MemorySource source(40);
    // The folder needs sectors 39 and 40, but 39 is the last one.
    putDirectory(source, 20, {{"DIR", 39, 2 * kSector, true}});
    std::vector<File> files;
    EXPECT_FALSE(walkRoot(source, files)) << "extent past the end";

    putDirectory(source, 20, {{"DIR", 21, kSector, true}});
    // The folder's content is valid here, so only the bad sector can cause the refusal.
    putDirectory(source, 21, {});
    source.badSectors[21] = true;
    EXPECT_FALSE(walkRoot(source, files)) << "unreadable sector";
}

TEST(ImporterIso9660, DirectoryOfEightMebibytesIsTheLargest) {
    constexpr uint32_t kLimit = 8u << 20;
    // The limit fills 4096 sectors from sector 20. The one extra sector leaves room for the 4097
    // that `kLimit + 1` bytes need, so the second walk is refused for its size and not for running
    // past the end.
    MemorySource source(20 + kLimit / kSector + 1);
    putDirectory(source, 20, {{"FILE;1", 5, 1}});
    std::vector<File> files;
    EXPECT_TRUE(walkRoot(source, files, kLimit));
    EXPECT_FALSE(walkRoot(source, files, kLimit + 1));
}

TEST(ImporterIso9660, ReadsSixteenLevelsBelowTheRootAndNoMore) {
    // Builds a chain with one directory per sector from 20 on, each holding only "D", and a file
    // in the last. For 16 levels the leaf's directory is sector 36; 17 levels add just one more
    // link, so depth is the only difference between the two walks.
    const auto nested = [](int levels) {
        auto source = std::make_unique<MemorySource>(60);
        for (int level = 0; level < levels; ++level) {
            putDirectory(*source, 20 + level, {{"D", static_cast<uint32_t>(21 + level), kSector, true}});
        }
        putDirectory(*source, 20 + levels, {{"LEAF;1", 59, 1}});
        return source;
    };
    std::vector<File> files;
    EXPECT_TRUE(walkRoot(*nested(16), files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/LEAF");
    files.clear();
    EXPECT_FALSE(walkRoot(*nested(17), files));
}

TEST(ImporterIso9660, RefusesADirectoryListedTwice) {
    MemorySource source(40);
    // The root's own sector is listed as its child, so a walk that did not count the root as
    // visited would go round until some other limit stopped it.
    putDirectory(source, 20, {{"LOOP", 20, kSector, true}});
    std::vector<File> files;
    EXPECT_FALSE(walkRoot(source, files)) << "a folder holding itself";

    putDirectory(source, 20, {{"A", 21, kSector, true}, {"B", 21, kSector, true}});
    putDirectory(source, 21, {{"F;1", 30, 1}});
    files.clear();
    EXPECT_FALSE(walkRoot(source, files)) << "two folders sharing one extent";
}

// Directories one sector apart whose extents overlap would list most of their records once per directory: the
// listing of an image would grow with the square of its size. Directories side by side are fine.
TEST(ImporterIso9660, RefusesDirectoriesThatShareSectors) {
    struct Case {
        const char* what;
        uint32_t secondLba;
        bool listed;
    };
    for (const Case& c : {Case{"the second starts inside the first", 22, false},
                          Case{"the second starts right after the first", 23, true},
                          Case{"the second ends inside the first", 20, false}}) {
        MemorySource source(40);
        // Folder A covers sectors 21 and 22. B covers 22 and 23, 23 and 24, or 20 and 21 in turn,
        // so only the middle case is disjoint. The root sits at 30, clear of them all, which is
        // why walkRoot is not used here.
        putDirectory(source, 30, {{"A", 21, 2 * kSector, true}, {"B", c.secondLba, 2 * kSector, true}});
        putDirectory(source, 21, {});
        putDirectory(source, c.secondLba, {});
        std::vector<File> files;
        EXPECT_EQ(walk(source, 30, kSector, "", 0, files), c.listed) << c.what;
    }
}

// Records that all name the same sectors would make a small image copy its bytes once per record; two files
// sharing an extent (a hard link) stay.
TEST(ImporterIso9660, RefusesFilesThatNameTheSameSectorsOverAndOver) {
    for (const std::size_t records : {std::size_t{2}, std::size_t{3}, std::size_t{50}}) {
        std::vector<Entry> entries;
        // Each record names sectors 25 to 27. Three records and OWN add up to only 10 sectors, far
        // fewer than the image's 40, so comparing the total with the image size would not be
        // enough to refuse them.
        for (std::size_t i = 0; i < records; ++i) entries.push_back({"F" + std::to_string(i) + ";1", 25, 3 * kSector});
        entries.push_back({"OWN;1", 28, 10});
        MemorySource source(40);
        putDirectory(source, 20, entries);
        std::vector<File> files;
        EXPECT_EQ(walkRoot(source, files), records <= 2) << records;
    }
}

TEST(ImporterIso9660, RefusesAFileAndAFolderOfTheSameName) {
    for (const bool folderFirst : {true, false}) {
        const Entry folder{"SAME", 21, kSector, true};
        // The two identifiers differ on disc and clash only once ";1" is dropped. Both orders are
        // tried, so the clash must be found whichever record is read first.
        const Entry file{"SAME;1", 30, 5};
        MemorySource source(40);
        putDirectory(source, 20, folderFirst ? std::vector<Entry>{folder, file} : std::vector<Entry>{file, folder});
        putDirectory(source, 21, {{"INNER;1", 31, 5}});
        std::vector<File> files;
        EXPECT_FALSE(walkRoot(source, files)) << folderFirst;
    }
}

// Records of one name, all but the last flagged, are one file whose extents follow in record order.
TEST(ImporterIso9660, JoinsTheExtentsOfAFile) {
    MemorySource source(40);
    // The extents are deliberately out of disc order, 30, 25, 35, so sorting them by sector would
    // show. The third record has no flag and closes the file; the size is 4096 + 4096 + 100 =
    // 8292.
    putDirectory(source, 20, {{"BIG;1", 30, 4096, false, true}, {"BIG;1", 25, 4096, false, true},
                              {"BIG;1", 35, 100}, {"NEXT;1", 36, 7}});
    std::vector<File> files;
    ASSERT_TRUE(walkRoot(source, files));
    ASSERT_EQ(pathsOf(files), (std::vector<std::string>{"BIG", "NEXT"}));
    EXPECT_EQ(files[0].lba, 30u);
    EXPECT_EQ(files[0].size, 8292u);
    const std::vector<Extent> extents = extentsOf(files[0]);
    ASSERT_EQ(extents.size(), 3u);
    EXPECT_EQ(extents[1].lba, 25u);
    EXPECT_EQ(extents[2].size, 100u);
    // A file of a single extent is reported through the same call, as a list of one holding its
    // own place and size.
    ASSERT_EQ(extentsOf(files[1]).size(), 1u);
    EXPECT_EQ(extentsOf(files[1])[0].lba, 36u);
    EXPECT_EQ(extentsOf(files[1])[0].size, 7u);

    // Each case breaks one rule of a flagged record: the next one must exist, be a file and carry
    // the same name, and a folder may not be flagged at all.
    const std::pair<const char*, std::vector<Entry>> broken[] = {
        {"another name follows", {{"BIG;1", 30, 4096, false, true}, {"OTHER;1", 32, 10}}},
        {"a folder follows", {{"BIG;1", 30, 4096, false, true}, {"DIR", 21, kSector, true}}},
        {"the directory ends", {{"BIG;1", 30, 4096, false, true}}},
        {"a flagged folder", {{"DIR", 21, kSector, true, true}, {"DIR", 21, kSector, true}}},
    };
    for (const auto& [what, entries] : broken) {
        MemorySource bad(40);
        putDirectory(bad, 20, entries);
        // Gives the cases with a folder a valid directory to read, so they cannot fail merely
        // because sector 21 is empty.
        putDirectory(bad, 21, {});
        files.clear();
        EXPECT_FALSE(walkRoot(bad, files)) << what;
    }
}

TEST(ImporterIso9660, FindFileMatchesRootNamesInAnyCase) {
    const std::vector<File> files = {{"DATA/SYSTEM.CNF", 1, 1}, {"system.cnf", 2, 1}, {"SYSTEM.CNF", 3, 1}};
    // The result is an index. The first match wins, so the lower-case name at 1 is found before
    // the exact one at 2, and the entry under DATA is passed over.
    EXPECT_EQ(findFile(files, "SYSTEM.CNF"), 1u);
    // The list's size stands for "not found", so a caller must compare before using the result as
    // an index.
    EXPECT_EQ(findFile(files, "SLUS_298.76"), files.size());
    EXPECT_EQ(findFile({{"DATA/SLUS_298.76", 1, 1}}, "SLUS_298.76"), 1u) << "only root files match";
}

}  // namespace
