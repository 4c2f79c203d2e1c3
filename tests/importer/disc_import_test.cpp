// orvane_disc_import end to end on images made by xorriso and genisoimage: the copy, recognition, damage, free
// space, cancellation and processes killed in the middle of the copy or the swap.
#include "fault_hooks.h"
#include "support.h"

#include "orvane/importer/command_line.h"
#include "orvane/importer/disc_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sstream>
#include <tuple>

namespace {

using namespace importer_test;

// One call of the progress callback, kept by value: the name is copied into a std::string, so it
// stays readable after the import has returned. The defaulted comparison lets a test check a whole
// call with EXPECT_EQ or std::count.
struct ProgressCall {
    uint64_t done;
    uint64_t total;
    std::string name;
    bool operator==(const ProgressCall&) const = default;
};

// Records every progress call; answers 0 (cancel) on call number `cancelAt` (counting from 1).
struct Recorder {
    std::vector<ProgressCall> calls;
    // The default 0 cancels nothing, because the list already holds the current call when its size
    // is compared, so the size is at least 1.
    std::size_t cancelAt = 0;

    // Static so that it fits the plain function pointer the import takes; the recorder itself
    // travels through `user`. The call is stored before it is counted, so with cancelAt 5 the
    // fifth call is in the list and is the one answered with 0.
    static int record(uint64_t done, uint64_t total, const char* name, void* user) {
        auto* self = static_cast<Recorder*>(user);
        self->calls.push_back({done, total, name});
        return self->calls.size() == self->cancelAt ? 0 : 1;
    }
};

struct Result {
    int code;
    std::string message;
};

// Runs one import and pairs its code with its message. Without a recorder the import gets a null
// callback as well as a null user pointer, so both ways of calling it are covered.
Result importInto(const fs::path& image, const fs::path& disc, Recorder* recorder = nullptr) {
    char message[512];
    // Filled with a visible character so that a message the import failed to write cannot pass for
    // an empty one.
    std::memset(message, 'x', sizeof message);
    const int code = orvane_disc_import(image.c_str(), disc.c_str(), recorder ? Recorder::record : nullptr,
                                        recorder, message, sizeof message);
    return {code, message};
}

// The sum of the sizes of the sample's files in bytes, and so the last figure every full import of
// it reports. 3543049 / 1048576 is about 3.4, which the result line shows as 3 MB.
constexpr uint64_t kSampleTotal = 3543049;
constexpr char kSampleDone[] = "Imported 10 files (3 MB).";
constexpr char kNotThisDisc[] = "This is not Sarvakai: Duskvane (USA, SLUS-29876): choose an image of that disc.";
constexpr char kUnlisted[] =
    "The disc's file list could not be read: the image is incomplete or damaged, so make a new copy of the disc.";
// Comes with code 4, while kNotThisDisc comes with code 3: here the serial in SYSTEM.CNF is the
// right one and the bytes of the boot executable are not.
constexpr char kWrongVersion[] =
    "SLUS_298.76 does not match the USA release: the image is damaged, modified or another version, so make "
        "a new copy of your USA disc.";

// What the sample disc holds, without its empty folder (empty folders leave no trace in a copy).
std::map<std::string, std::string> sampleContent() {
    // The folder tree stored beside the sample image. In a snapshot folders have entries of their
    // own, with a trailing slash in the key, so the empty one can be taken out by name.
    auto content = snapshot(fs::path(ORVANE_SAMPLE_DISC).parent_path() / "tree");
    content.erase("EMPTY/");
    return content;
}

// Gives each test its own temporary folder with a small previous import in `disc` and a snapshot
// of it in `before`. A test that expects a refusal compares against that snapshot; one that
// expects success checks that OLD.TXT and KEEP.BIN are gone, directly or by comparing the whole
// folder.
class ImporterImport : public testing::Test {
protected:
    ImporterImport() {
        writeFile(disc / "OLD.TXT", "previous import");
        writeFile(disc / "DATA/KEEP.BIN", "kept");
        before = snapshot(disc);
    }
    ~ImporterImport() override {
        // A faked figure set by one test must not decide whether the next one has room for its
        // import.
        useRealAvailableSpace();
    }

    // Writes the files to a fresh tree and makes an image from it. The counter gives each call its
    // own names, tree1 and image1.iso, then tree2 and image2.iso, so a test can build many images
    // without files of one leaking into the next.
    fs::path image(const std::map<std::string, std::string>& files, IsoWriter writer = IsoWriter::Xorriso) {
        const fs::path path = dir / ("image" + std::to_string(++images) + ".iso");
        makeImage(writer, dir / ("tree" + std::to_string(images)), files, path);
        return path;
    }

    // The disc folder holds the previous import and nothing lies beside it.
    void expectDiscUnchanged() {
        EXPECT_EQ(snapshot(disc), before);
        // The new copy is built under ".importing" and the replaced folder may wait under ".old";
        // a refused import has to leave neither of them.
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_FALSE(fs::exists(dir / "disc.old"));
    }

    TempDir dir;
    // Initialised from `dir`, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    fs::path disc = dir / "disc";
    std::map<std::string, std::string> before;
    int images = 0;
};

TEST_F(ImporterImport, CopiesTheSampleDiscIntoNewFolders) {
    // Neither "home" nor "home/orvane" exists yet, so the import has to create the parents of the
    // disc folder too.
    const fs::path target = dir / "home/orvane/disc";
    Recorder recorder;
    const Result result = importInto(ORVANE_SAMPLE_DISC, target, &recorder);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(result.message, kSampleDone);
    EXPECT_EQ(snapshot(target), sampleContent());
    EXPECT_EQ(orvane_disc_installed(target.c_str()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home/orvane"), fs::directory_iterator()), 1)
        << "nothing left beside the disc folder";

    ASSERT_FALSE(recorder.calls.empty());
    // The first call comes before any byte is copied, hence 0 done with the full total already
    // known.
    EXPECT_EQ(recorder.calls.front(), (ProgressCall{0, kSampleTotal, "DATA/FIELD/NORTH/RUINS/DEEP/MAP.BIN"}));
    EXPECT_EQ(recorder.calls.back(), (ProgressCall{kSampleTotal, kSampleTotal, ""}));
    // Before each file the bytes done so far; after each chunk of at most 512 KiB the new figure.
    uint64_t done = 0;
    std::string file;
    // Stops one short of the end: the last call has an empty name and was checked above.
    for (std::size_t i = 0; i + 1 < recorder.calls.size(); ++i) {
        const ProgressCall& call = recorder.calls[i];
        EXPECT_EQ(call.total, kSampleTotal);
        // A new name marks the line before a file, which must repeat the figure reached so far;
        // the same name again marks a finished chunk, which must raise it. `file` starts empty, so
        // the first call takes the first branch with 0 done.
        if (call.name != file) {
            EXPECT_EQ(call.done, done) << call.name;
            file = call.name;
        } else {
            EXPECT_GT(call.done, done);
            EXPECT_LE(call.done - done, 524288u);
        }
        done = call.done;
    }
    // The last named call already reaches the total, so the call with the empty name adds no
    // bytes.
    EXPECT_EQ(done, kSampleTotal);
    EXPECT_TRUE(std::count(recorder.calls.begin(), recorder.calls.end(),
                           ProgressCall{766067, kSampleTotal, "IOP/ZERO.BIN"}) == 1)
        << "an empty file gets only its line before copying";
}

TEST_F(ImporterImport, ReplacesThePreviousImportAndTakesGenisoimageDiscs) {
    auto files = supportedDiscFiles();
    // Sixteen folders, A to P, is the deepest nesting accepted; the table of bad discs has the
    // same test with seventeen, which is refused.
    files["A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/DEEP.TXT"] = "sixteen levels down";
    const Result result = importInto(image(files, IsoWriter::Genisoimage), disc);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(result.message, "Imported 5 files (1 MB).");
    files.erase("EMPTY/");
    // Five files are the four of the supported disc and DEEP.TXT; two folders belong to the
    // supported disc and sixteen are A to P, 23 entries in all. A leftover from the old import
    // would raise the count.
    EXPECT_EQ(snapshot(disc).size(), 5u + 2 + 16) << "files and their folders, nothing of the old import";
    for (const auto& [path, content] : files) {
        EXPECT_EQ(readFile(disc / path), content) << path;
    }
    EXPECT_FALSE(fs::exists(disc / "OLD.TXT"));
    EXPECT_FALSE(fs::exists(dir / "disc.old"));
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
}

TEST_F(ImporterImport, TrailingSeparatorNamesTheSameFolder) {
    // A suffix appended to "disc/" as it stands would give "disc/.importing", a name inside the
    // folder to be replaced. The exact snapshot and the count of one entry in the parent both
    // notice that.
    const Result result = importInto(ORVANE_SAMPLE_DISC, disc.string() + "/");
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(snapshot(disc), sampleContent());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Damage that the writers never produce, patched into a written image.
using Patch = std::function<void(std::string& image)>;

// Writes the new name's length at offset 32 of the directory record and its bytes from offset 33.
// The record's own length and the image size stay as they are, so `to` must not be longer than
// `from`. Renaming the 12 bytes of README.TXT;1 to "..." leaves nine old bytes behind, which the
// new length of 3 excludes.
void renameRecord(std::string& image, const std::string& from, const std::string& to) {
    const std::size_t record = findRecord(image, from);
    image[record + 32] = static_cast<char>(to.size());
    image.replace(record + 33, to.size(), to);
}

// Fills the root's first sector with copies of README.TXT's record and ends it with one that runs past the end of
// the (one-sector) root extent.
void addRecordCrossingTheRootExtent(std::string& image) {
    const std::size_t readme = findRecord(image, "README.TXT;1");
    const std::size_t sectorStart = readme / 2048 * 2048;
    // The first byte of a directory record is its length, so this takes the whole record, padding
    // included.
    const std::string record = image.substr(readme, static_cast<unsigned char>(image[readme]));
    std::size_t end = readme;
    // Steps from record to record by their length bytes; a length of 0 means that no further
    // record follows in this sector.
    while (image[end] != 0) {
        end += static_cast<unsigned char>(image[end]);
    }
    // Goes on while two more copies would fit, so the space left at the end is less than two
    // records. With a record of 48 bytes, for example, fewer than 96 bytes remain.
    while (sectorStart + 2048 - end >= 2 * record.size()) {
        image.replace(end, record.size(), record);
        end += record.size();
    }
    const std::size_t room = sectorStart + 2048 - end;
    image.replace(end, std::min(room, record.size()), record.substr(0, room));
    // Set after the copy, which would otherwise overwrite it. The claimed 255 bytes are more than
    // what is left in the sector, so the record runs past its directory's extent.
    image[end] = static_cast<char>(255);
}

// One refused disc and the answer it must get. `files` is a function, so the tree is built when
// its case runs; `patch` stays null where the files alone make the disc a bad one.
struct BadDisc {
    const char* what;
    std::function<std::map<std::string, std::string>()> files;
    Patch patch;
    int code;
    std::string message;
};

// The supported disc with a README.TXT in the root, whose record the patches rename or copy.
// `path` is set last, so it can also replace a file of the supported disc, such as SYSTEM.CNF.
std::map<std::string, std::string> withFile(const std::string& path, const std::string& content) {
    auto files = supportedDiscFiles();
    files["README.TXT"] = "read me";
    files[path] = content;
    return files;
}

std::map<std::string, std::string> withoutFile(const std::string& path) {
    // Asks for README.TXT with its usual content simply to get the common set of files before
    // taking one away.
    auto files = withFile("README.TXT", "read me");
    files.erase(path);
    return files;
}

// Sector 16 holds the primary volume descriptor, with the root directory's record at offset 156
// and that record's extent start two bytes later, at 158. Two bytes of it are read, which is
// enough for images below 65536 sectors, or 128 MiB.
uint32_t rootSector(const std::string& image) {
    return static_cast<unsigned char>(image[16 * 2048 + 158]) | static_cast<unsigned char>(image[16 * 2048 + 159]) << 8;
}

// Reads from the highest byte down, shifting the earlier ones up: the bytes 10 02 00 00 in hex
// give 0x210, or 528. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the others.
uint32_t le32At(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Cuts the image `sectors` sectors into the file recorded as `identifier`.
Patch cutInside(const std::string& identifier, uint32_t sectors) {
    return [identifier, sectors](std::string& image) {
        // The extent start lies at offset 2 of the record. With `sectors` 0 the image ends right
        // before the file's first byte; with 1 its first 2048 bytes remain. The size_t factor
        // makes the product as wide as an image size.
        image.resize((le32At(image, findRecord(image, identifier) + 2) + sectors) * std::size_t{2048});
    };
}

// Stores the file recorded as `identifier` as two extents, the first of `firstBytes` (a whole number of sectors),
// as ISO9660 level 3 stores files over 4 GiB. The second record goes right after the first; the directory sector's
// unused tail makes room for it.
void splitIntoTwoExtents(std::string& image, const std::string& identifier, uint32_t firstBytes) {
    const std::size_t record = findRecord(image, identifier);
    const std::size_t length = static_cast<unsigned char>(image[record]);
    const std::size_t sectorEnd = (record / 2048 + 1) * 2048;
    // The second record needs as many unused bytes at the end of the sector as the first one has.
    // On a failure this returns from the helper alone, and the import then runs on the unsplit
    // image.
    ASSERT_EQ(image.substr(sectorEnd - length, length), std::string(length, '\0')) << "no room in the directory";
    const uint32_t lba = le32At(image, record + 2);
    const uint32_t size = le32At(image, record + 10);
    // Taking the zeros from the tail before inserting the copy keeps the sector and the image at
    // their length. Otherwise everything behind would shift, and the sector numbers in the other
    // records would point to the wrong data.
    image.erase(sectorEnd - length, length);
    image.insert(record + length, image.substr(record, length));
    putLe32(image, record + 10, firstBytes);
    // Bit 0x80 of the flags says that the file goes on in the next record. The second record was
    // copied before this line, so it lacks the bit and ends the file.
    image[record + 25] = static_cast<char>(image[record + 25] | 0x80);
    // The data stays where it is: the second extent starts where the first ends. With 128 * 2048
    // bytes in the first, that is 128 sectors after the file's start, and the second size is what
    // remains.
    putLe32(image, record + length + 2, lba + firstBytes / 2048);
    putLe32(image, record + length + 10, size - firstBytes);
}

std::vector<BadDisc> badDiscs() {
    const auto plain = [] { return withFile("README.TXT", "read me"); };
    // Builds D1/D2 and so on to D17, one level more than the import accepts.
    std::string deep = "D1";
    for (int level = 2; level <= 17; ++level) {
        deep += "/D" + std::to_string(level);
    }
    std::string modified = sampleBootExecutable();
    // Flips a single bit and keeps the size, so comparing sizes is not enough to refuse this
    // executable.
    modified[0x3000] ^= 1;
    // The codes tell the cases apart: 2 where no volume is found, 3 where the volume is not the
    // expected disc, 4 where it is damaged or its boot executable differs.
    return {
        {"no ISO9660 volume", plain, [](std::string& image) { image.replace(16 * 2048 + 1, 5, "CD002"); }, 2,
         "This image holds no PS2 disc: choose an image of your Sarvakai: Duskvane disc."},
        {"truncated before the volume descriptor", plain, [](std::string& image) { image.resize(10 * 2048); }, 2,
         "This image holds no PS2 disc: choose an image of your Sarvakai: Duskvane disc."},
        {"truncated before the root directory", plain,
         [](std::string& image) { image.resize(rootSector(image) * 2048); }, 4, kUnlisted},
        {"truncated inside the last file", [] { return withFile("ZZZ/LAST.BIN", std::string(5000, 'z')); },
         [](std::string& image) {
             const std::size_t record = findRecord(image, "LAST.BIN;1");
             const uint32_t lba = static_cast<unsigned char>(image[record + 2]) |
                                  static_cast<unsigned char>(image[record + 3]) << 8;
             // Keeps one sector of the 5000-byte file, which takes three, so reading fails in the
             // middle of the file and not at its start.
             image.resize((lba + 1) * 2048);
         },
         4, "The disc image is incomplete or damaged (ZZZ/LAST.BIN could not be read): make a new copy of the disc, then "
         "import that."},
        {"a record crossing its directory's extent", plain, addRecordCrossingTheRootExtent, 4, kUnlisted},
        {"folders 17 levels deep", [deep] { return withFile(deep + "/F.TXT", "deep"); }, nullptr, 4, kUnlisted},
        {"a name with a slash", plain, [](std::string& image) { renameRecord(image, "README.TXT;1", "READ/E.TXT;1"); },
         4, kUnlisted},
        {"a name with a backslash", plain,
         [](std::string& image) { renameRecord(image, "README.TXT;1", "READ\\E.TXT;1"); }, 4, kUnlisted},
        {"a name of three dots", plain, [](std::string& image) { renameRecord(image, "README.TXT;1", "..."); }, 4,
         kUnlisted},
        {"a name of two dots", plain, [](std::string& image) { renameRecord(image, "README.TXT;1", "..;1"); }, 4,
         kUnlisted},
        {"a line feed in a name", plain,
         [](std::string& image) { renameRecord(image, "README.TXT;1", "X\nresult;1"); }, 4, kUnlisted},
        {"a file named like a folder beside it", plain,
         [](std::string& image) { renameRecord(image, "README.TXT;1", "DATA;1"); }, 4, kUnlisted},
        {"truncated inside SYSTEM.CNF", plain, cutInside("SYSTEM.CNF;1", 0), 4,
         "The disc image is incomplete or damaged (SYSTEM.CNF could not be read): make a new copy of the disc, then "
         "import that."},
        // The writer stores SYSTEM.CNF after the boot executable, so the cut takes it too.
        {"truncated inside the boot executable", plain, cutInside("SLUS_298.76;1", 1), 4,
         "The disc image is incomplete or damaged (SYSTEM.CNF could not be read): make a new copy of the disc, then "
         "import that."},
        {"a file extent past the image end", plain,
         [](std::string& image) { putLe32(image, findRecord(image, "LEVEL1.DAT;1") + 2, 0x00FFFFFF); }, 4,
         "The disc image is incomplete or damaged (DATA/LEVEL1.DAT could not be read): make a new copy of the disc, then "
         "import that."},
        {"SYSTEM.CNF over 4096 bytes",
         [] { return withFile("SYSTEM.CNF", std::string(kSampleSystemCnf) + std::string(4097 - 57, ' ')); },
         nullptr, 3, kNotThisDisc},
        {"another serial", [] { return withFile("SYSTEM.CNF", "BOOT2 = cdrom0:\\SLES_123.45;1\r\n"); }, nullptr, 3,
         kNotThisDisc},
        {"the serial in lower case", [] { return withFile("SYSTEM.CNF", "BOOT2 = cdrom0:\\slus_298.76;1\r\n"); },
         nullptr, 3, kNotThisDisc},
        {"no SYSTEM.CNF", [] { return withoutFile("SYSTEM.CNF"); }, nullptr, 3, kNotThisDisc},
        {"no boot executable in the root",
         [] {
             // The genuine executable is still on the disc, in DATA instead of the root, so the
             // refusal shows that its place counts and not just its presence.
             auto files = withoutFile("SLUS_298.76");
             files["DATA/SLUS_298.76"] = sampleBootExecutable();
             return files;
         },
         nullptr, 3, kNotThisDisc},
        {"another boot executable", [modified] { return withFile("SLUS_298.76", modified); }, nullptr, 4,
         kWrongVersion},
        {"a boot executable one byte longer", [] { return withFile("SLUS_298.76", sampleBootExecutable() + "!"); },
         nullptr, 4, kWrongVersion},
    };
}

// All cases share one disc folder. That works because each must leave it untouched, and the check
// at the end of every round shows which one did not.
TEST_F(ImporterImport, RefusesBadDiscsAndKeepsThePreviousImport) {
    for (const BadDisc& bad : badDiscs()) {
        SCOPED_TRACE(bad.what);
        const fs::path path = image(bad.files());
        if (bad.patch) {
            std::string bytes = readFile(path);
            // The image is changed in memory and written back to the same path, since the image
            // writers cannot be asked for such damage.
            bad.patch(bytes);
            writeFile(path, bytes);
        }
        const Result result = importInto(path, disc);
        EXPECT_EQ(result.code, bad.code);
        EXPECT_EQ(result.message, bad.message);
        expectDiscUnchanged();
    }
}

TEST_F(ImporterImport, UnreadableImageSaysWhatToDo) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const fs::path image = dir / "locked.iso";
    fs::copy_file(ORVANE_SAMPLE_DISC, image);
    // The file exists but has write permission alone, so the import must give the message about
    // permission and not the one about a missing image; both have code 1.
    fs::permissions(image, fs::perms::owner_write);
    const Result result = importInto(image, disc);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, "You are not allowed to read this disc image: give yourself read permission for it (or "
                              "copy it into your home folder), then try again.");
    expectDiscUnchanged();
}

TEST_F(ImporterImport, RefusesFilesThatAreNoDiscImage) {
    const std::string unopened =
        "This file is not a disc image Orvane can read: choose an .iso, .bin/.cue, .chd or .zso image of the disc.";
    const std::string missing = "The disc image is not there any more: check that its drive is connected, or choose "
                                "it again where it is now.";
    fs::create_directories(dir / "folder.iso");
    // An ordinary file that opens well and holds no volume, hence code 2 where the other cases
    // here get 1.
    writeFile(dir / "notes.txt", std::string(100000, 'n'));
    // A CSO or DAX image renamed .zso: a compressed format that is not read here.
    for (const char* magic : {"CISO", "DAX"}) {
        // Takes the sample image and changes its first four bytes. For "DAX" the fourth is the
        // string's terminating zero, which the explicit length of 4 includes.
        std::string image = readFile(ORVANE_SAMPLE_DISC);
        image.replace(0, 4, std::string(magic, 4));
        writeFile(dir / (std::string(magic) + ".zso"), image);
    }
    // FIFOs would block an open or a read for ever: as the image, and as a cue sheet's track file.
    ASSERT_EQ(::mkfifo((dir / "fifo.iso").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    // The sheet itself is a regular file; the FIFO shows up when its track is opened, so the
    // image's own file type is not all that has to be checked.
    writeFile(dir / "fifo.cue", "FILE \"fifo.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
    const std::vector<std::tuple<fs::path, int, std::string>> cases = {
        {dir / "missing.iso", 1, missing},
        {dir / "folder.iso", 1,
         "This is a folder, not a disc image: choose the image file in it (.iso, .bin/.cue, .chd or .zso)."},
        {dir / "notes.txt", 2, "This image holds no PS2 disc: choose an image of your Sarvakai: Duskvane disc."},
        {dir / "CISO.zso", 1, unopened},
        {dir / "DAX.zso", 1, unopened},
        {dir / "fifo.iso", 1, unopened},
        {dir / "fifo.cue", 1, unopened},
    };
    for (const auto& [path, code, message] : cases) {
        const Result result = importInto(path, disc);
        EXPECT_EQ(result.code, code) << path;
        EXPECT_EQ(result.message, message);
        expectDiscUnchanged();
    }
    // With no image and no message buffer the code alone has to report the failure.
    EXPECT_EQ(orvane_disc_import(nullptr, disc.c_str(), nullptr, nullptr, nullptr, 0), 1);
    char message[8];
    EXPECT_EQ(orvane_disc_import(ORVANE_SAMPLE_DISC, nullptr, nullptr, nullptr, message, sizeof message), 1);
    // Eight bytes hold seven characters and the terminator, so the message is cut after "No disc".
    EXPECT_STREQ(message, "No disc") << "cut to fit and terminated";
}

// Genuine discs as some tools write them, each imported whole and checked as installed.
TEST_F(ImporterImport, ImportsGenuineDiscsWrittenInUnusualWays) {
    const std::pair<const char*, Patch> cases[] = {
        {"the boot executable named in lower case",
         [](std::string& image) { renameRecord(image, "SLUS_298.76;1", "slus_298.76;1"); }},
        {"a file stored in two extents",
         [](std::string& image) { splitIntoTwoExtents(image, "LEVEL1.DAT;1", 128 * 2048); }},
    };
    // The same content is expected from both patched images. For the one with the lower-case name
    // this means that the copy must carry the name SLUS_298.76, the spelling orvane_disc_installed
    // requires.
    auto files = supportedDiscFiles();
    files.erase("EMPTY/");
    for (const auto& [what, patch] : cases) {
        SCOPED_TRACE(what);
        const fs::path path = image(supportedDiscFiles());
        std::string bytes = readFile(path);
        patch(bytes);
        writeFile(path, bytes);
        const Result result = importInto(path, disc);
        ASSERT_EQ(result.code, 0) << result.message;
        // Four files in both rounds: the one stored in two extents counts once, and its content is
        // compared across the seam.
        EXPECT_EQ(result.message, "Imported 4 files (1 MB).");
        for (const auto& [name, content] : files) {
            EXPECT_EQ(readFile(disc / name), content) << name;
        }
        EXPECT_EQ(orvane_disc_installed(disc.c_str()), 1);
    }
}

// The old disc folder is emptied and the staging folder cleared on the way: an image in either would be lost.
TEST_F(ImporterImport, RefusesAnImageInsideTheDiscFolder) {
    for (const char* place : {"disc/inside.iso", "disc/DATA/inside.iso", "disc.importing/inside.iso"}) {
        SCOPED_TRACE(place);
        const std::string image = readFile(ORVANE_SAMPLE_DISC);
        writeFile(dir / place, image);
        const Result result = importInto(dir / place, disc);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.message, "The disc image lies inside the disc folder: move it elsewhere first.");
        EXPECT_EQ(readFile(dir / place), image);
        std::error_code ignored;
        fs::remove(dir / place);
        // Removes the staging folder that writeFile made for the third place. The call is not
        // recursive, so anything else left in the folder keeps it there, and the check below
        // reports it.
        fs::remove(dir / "disc.importing", ignored);
        expectDiscUnchanged();
    }
}

// The link stays and leads to the new disc, which replaces the old tree at the link's target.
TEST_F(ImporterImport, FollowsADiscFolderThatIsALink) {
    const fs::path target = dir / "volume/disc";
    fs::create_directories(target.parent_path());
    fs::rename(disc, target);
    // A relative link, resolved from the folder that holds it, so it leads to the target just
    // moved to "volume".
    fs::create_directory_symlink("volume/disc", disc);
    const Result result = importInto(ORVANE_SAMPLE_DISC, disc);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_TRUE(fs::is_symlink(disc));
    EXPECT_EQ(fs::read_symlink(disc), "volume/disc");
    EXPECT_EQ(snapshot(target), sampleContent());
    EXPECT_EQ(orvane_disc_installed(disc.c_str()), 1);
    // The staging and old folders belong beside the link's target, so this is where leftovers
    // would be.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // Now the link dangles. The import must neither create the missing target nor replace the link
    // by a folder.
    fs::remove_all(target);
    const Result broken = importInto(ORVANE_SAMPLE_DISC, disc);
    EXPECT_EQ(broken.code, 6);
    EXPECT_EQ(broken.message, "The disc folder is a link to a place that does not exist: connect the drive it leads to, or "
              "remove the link, then try again.");
    EXPECT_TRUE(fs::is_symlink(disc));
    EXPECT_FALSE(fs::exists(target.parent_path() / "disc.importing"));
}

// A failed import into folders that did not exist removes the ones it made, and only those.
TEST_F(ImporterImport, FailedImportRemovesTheFoldersItCreated) {
    auto files = supportedDiscFiles();
    // One byte too many in the boot executable, which is found after the copy, when the new
    // folders already hold files.
    files["SLUS_298.76"] += "?";
    const fs::path wrongVersion = image(files);
    const std::pair<const char*, std::function<Result()>> cases[] = {
        {"not enough space",
         [&] {
             fakeAvailableSpace(0);
             return importInto(ORVANE_SAMPLE_DISC, dir / "home/new/deeper/disc");
         }},
        {"another version after the copy", [&] { return importInto(wrongVersion, dir / "home/new/deeper/disc"); }},
    };
    // This one exists before the import and has to survive it, while "new" and "deeper" are made
    // by the import and have to go.
    fs::create_directory(dir / "home");
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        const Result result = run();
        // Undone before the next case, which would otherwise be refused for lack of space and
        // never reach its copy.
        useRealAvailableSpace();
        EXPECT_NE(result.code, 0);
        EXPECT_TRUE(fs::exists(dir / "home"));
        EXPECT_FALSE(fs::exists(dir / "home/new"));
    }
}

// An exception from inside the import (here a callback's, as memory exhaustion in a reader would be) ends it with
// the code of the step it came from, never across the C boundary; after the swap it changes nothing.
int throwOnCall(uint64_t, uint64_t, const char*, void* user) {
    // `user` points to a pair: the calls made so far and the number of the call that throws. A
    // second value of 0 matches no call, which turns the function into a plain counter.
    auto* calls = static_cast<std::pair<std::size_t, std::size_t>*>(user);
    if (++calls->first == calls->second) throw std::bad_alloc();
    return 1;
}

TEST_F(ImporterImport, ExceptionEndsTheImportWithTheCodeOfItsStep) {
    std::pair<std::size_t, std::size_t> counter{0, 0};
    // A complete run into another folder, made to learn how many calls an import of this disc
    // makes; the cases below count back from that number.
    ASSERT_EQ(orvane_disc_import(ORVANE_SAMPLE_DISC, (dir / "count").c_str(), throwOnCall, &counter, nullptr, 0), 0);
    const std::size_t lastCall = counter.first;
    struct Case {
        std::size_t call;
        int code;
        const char* message;
    };
    // The first call belongs to the first file and the last but one to SYSTEM.CNF, so both
    // failures name the file being copied. The last call comes after the swap, when the import can
    // no longer fail. That case stays at the end because it replaces the previous import the
    // others compare with.
    const Case cases[] = {
        {1, 4, "The disc image is incomplete or damaged (DATA/FIELD/NORTH/RUINS/DEEP/MAP.BIN could not be read): make a new copy of the disc, then "
         "import that."},
        {lastCall - 1, 4, "The disc image is incomplete or damaged (SYSTEM.CNF could not be read): make a new copy of the disc, then "
         "import that."},
        {lastCall, 0, kSampleDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::pair<std::size_t, std::size_t> calls{0, c.call};
        char message[512] = {};
        EXPECT_EQ(orvane_disc_import(ORVANE_SAMPLE_DISC, disc.c_str(), throwOnCall, &calls, message, sizeof message),
                  c.code);
        EXPECT_STREQ(message, c.message);
        if (c.code != 0) expectDiscUnchanged();
    }
    EXPECT_EQ(snapshot(disc), sampleContent());
}

// Checked at compile time; noexcept does not evaluate its operand, so no import runs here.
static_assert(noexcept(orvane_disc_import(nullptr, nullptr, nullptr, nullptr, nullptr, 0)));
static_assert(noexcept(orvane_disc_installed(nullptr)));

TEST_F(ImporterImport, NeedsRoomForTheDiscAndSixteenMebibytes) {
    // One byte short of the need: 3543049 + 16777216 = 20320265 bytes, which the message shows as
    // 19 MB because 20320265 / 1048576 is about 19.4. The exact figure is accepted below.
    fakeAvailableSpace(kSampleTotal + 16777216 - 1);
    const Result refused = importInto(ORVANE_SAMPLE_DISC, disc);
    EXPECT_EQ(refused.code, 5);
    EXPECT_EQ(refused.message, "Not enough free space: 19 MB needed; free some space there, then try again.");
    expectDiscUnchanged();

    fakeAvailableSpace(kSampleTotal + 16777216);
    const Result accepted = importInto(ORVANE_SAMPLE_DISC, disc);
    EXPECT_EQ(accepted.code, 0) << accepted.message;
}

TEST_F(ImporterImport, CancelsThroughTheCallback) {
    // The first call comes before any byte is copied, the fifth with files already in the staging
    // folder. The recorder's count must equal cancelAt: after the answer 0 no further call may
    // follow.
    for (const std::size_t cancelAt : {1, 5}) {
        Recorder recorder{{}, cancelAt};
        const Result result = importInto(ORVANE_SAMPLE_DISC, disc, &recorder);
        EXPECT_EQ(result.code, 7);
        EXPECT_EQ(result.message, "Import cancelled.");
        EXPECT_EQ(recorder.calls.size(), cancelAt);
        expectDiscUnchanged();
    }
}

TEST_F(ImporterImport, IgnoresTheAnswerToTheFinalProgressCall) {
    Recorder counter;
    ASSERT_EQ(importInto(ORVANE_SAMPLE_DISC, dir / "first", &counter).code, 0);
    // The first import showed how many calls there are, so this recorder answers 0 to the very
    // last one, when the new disc is already in place.
    Recorder recorder{{}, counter.calls.size()};
    const Result result = importInto(ORVANE_SAMPLE_DISC, disc, &recorder);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.message, kSampleDone);
}

TEST_F(ImporterImport, InstalledOnlyWithTheExactBootExecutable) {
    const std::string genuine = sampleBootExecutable();
    const std::vector<std::tuple<const char*, std::string, std::string, int>> cases = {
        {"the genuine file", "SLUS_298.76", genuine, 1},
        {"one trailing byte", "SLUS_298.76", genuine + "x", 0},
        {"one byte changed", "SLUS_298.76", std::string(genuine).replace(100, 1, "?"), 0},
        {"an empty file", "SLUS_298.76", "", 0},
        {"another letter case", "slus_298.76", genuine, 0},
    };
    for (const auto& [what, name, content, expected] : cases) {
        // A folder for each case, so that the genuine file of the first cannot make a later one
        // look installed.
        TempDir folder;
        writeFile(folder / name, content);
        EXPECT_EQ(orvane_disc_installed(folder.path().c_str()), expected) << what;
    }
    EXPECT_EQ(orvane_disc_installed((dir / "missing").c_str()), 0);
    EXPECT_EQ(orvane_disc_installed(nullptr), 0);
}

// A process killed at any moment leaves either the previous disc folder or the new one, whole; the next import
// clears what was left beside it.
class ImporterKilled : public ImporterImport {
protected:
    // Arms the fault hooks inside the child process, so they do not touch the imports that the
    // test runs afterwards in its own process.
    void killDuring(const std::function<void()>& arm) {
        const int status = inChildProcess([&] {
            arm();
            Recorder recorder;
            importInto(ORVANE_SAMPLE_DISC, disc, &recorder);
        });
        // A child that ended in another way never reached the armed point, and the checks on what
        // it left behind would mean nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    }
};

// The first call with the movie's name comes before its data, the next one after its first chunk;
// the kill on that second call leaves a partly written file. UINT64_MAX stands for "not seen yet".
int killInsideOpeningMovie(uint64_t done, uint64_t, const char* name, void*) {
    static uint64_t first = UINT64_MAX;
    if (std::strcmp(name, "MOVIE/OPENING.PSS") == 0 && first == UINT64_MAX) {
        first = done;
    } else if (std::strcmp(name, "MOVIE/OPENING.PSS") == 0) {
        std::raise(SIGKILL);
    }
    return 1;
}

TEST_F(ImporterKilled, DuringTheCopy) {
    const int status = inChildProcess([&] {
        orvane_disc_import(ORVANE_SAMPLE_DISC, disc.c_str(), killInsideOpeningMovie, nullptr, nullptr, 0);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(snapshot(disc), before);
    EXPECT_TRUE(fs::exists(dir / "disc.importing/MOVIE/OPENING.PSS")) << "a half-written staging folder";

    // Runs over the leftovers of the killed process: what the staging folder held must not end up
    // in the new disc.
    const Result result = importInto(ORVANE_SAMPLE_DISC, disc);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(snapshot(disc), sampleContent());
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
}

// Elsewhere the swap is two renames.
TEST_F(ImporterKilled, BetweenTheTwoRenamesOfTheSwap) {
    killDuring([] {
        // Makes the import take the way with two renames, the one that has a moment in which no
        // disc folder exists.
        refuseExchange();
        killAfterRenameTo(".old");
    });
    // The first rename has moved the old folder away and the second has not happened, so both
    // trees are whole and neither has the disc folder's name.
    EXPECT_FALSE(fs::exists(disc));
    EXPECT_EQ(snapshot(dir / "disc.old"), before);
    EXPECT_EQ(snapshot(dir / "disc.importing"), sampleContent());

    // A failing import puts the previous disc folder back where it was.
    auto files = supportedDiscFiles();
    files["SLUS_298.76"] += "?";
    // This import is refused for its boot executable, yet it must first recover the previous disc
    // from ".old" and clear the finished copy of the killed one.
    const Result failed = importInto(image(files), disc);
    EXPECT_EQ(failed.code, 4);
    expectDiscUnchanged();
}

// Kills once the new folder has its name. Where the file system exchanges the two names in one step the disc
// folder is never missing, and the old one waits under the staging name, then as ".old"; the two renames leave it
// as ".old". The next import clears it.
struct KillAfterSwap {
    const char* name;
    bool exchange;
    const char* renamedTo;  // "" for the disc folder's own name
    const char* oldFolder;
};

// googletest finds this overload through the argument's type and prints the case's name instead of
// the bytes of the struct.
void PrintTo(const KillAfterSwap& point, std::ostream* out) { *out << point.name; }

class ImporterKilledAfterSwap : public ImporterKilled, public testing::WithParamInterface<KillAfterSwap> {};

TEST_P(ImporterKilledAfterSwap, LeavesTheNewFolderInPlace) {
    const KillAfterSwap& point = GetParam();
    // The hook matches the end of the path renamed to. For the disc folder's own name that is
    // "/disc"; the slash keeps longer names ending in "disc" from matching.
    const std::string suffix = *point.renamedTo != '\0' ? point.renamedTo : "/" + disc.filename().string();
    killDuring([&] {
        if (!point.exchange) refuseExchange();
        killAfterRenameTo(suffix);
    });
    EXPECT_EQ(snapshot(disc), sampleContent());
    // The swap was reached but the clean-up was not, so the previous import must still be whole
    // under the name given for this point.
    EXPECT_EQ(snapshot(dir / point.oldFolder), before);

    const Result result = importInto(ORVANE_SAMPLE_DISC, disc);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(snapshot(disc), sampleContent());
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
    EXPECT_FALSE(fs::exists(dir / "disc.old"));
}

struct StoppedImport {
    std::string lastLine;
    int exitStatus;      // 3 when the armed signal was never sent
    int readsAfterStop;  // reads of the image after the signal
};

// Runs the command line's import of the sample disc in a child process with the termination signals handled as
// the program handles them, after `arm`.
StoppedImport importWithStopSignals(const fs::path& disc, const fs::path& output, const std::function<void()>& arm) {
    // Shared between parent and child, so the count made by the child can be read here; an
    // ordinary variable would be copied by the fork and stay 0 in the parent.
    void* shared = ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("no shared memory");
    int* reads = static_cast<int*>(shared);
    *reads = 0;
    const int status = inChildProcess([&] {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        // Called in the child, so that the handlers replace nothing in the test process.
        orvane::importer::stopOnTerminationSignals();
        countReadsAfterSignal(reads);
        arm();
        char message[512] = {};
        const int code = orvane_disc_import(ORVANE_SAMPLE_DISC, disc.c_str(), orvane::importer::report, nullptr,
                                            message, sizeof message);
        // Prints the result line for an import that returns. Where the signal ends the process at
        // once, this is not reached, and the line in the output comes from the signal handling.
        std::printf("result %d %s\n", code, message);
        // The _exit that follows does not flush the C streams, so without this the buffered lines
        // would be missing from the output file.
        std::fflush(stdout);
        ::_exit(!signalSent() ? 3 : code == kImportDone ? 0 : 1);
    });
    // Reads the counter before its memory is unmapped; -1 stands for a child that was killed and
    // not one that exited.
    StoppedImport stopped{"", WIFEXITED(status) ? WEXITSTATUS(status) : -1, *reads};
    ::munmap(shared, sizeof(int));
    std::istringstream lines(readFile(output));
    for (std::string line; std::getline(lines, line);) stopped.lastLine = line;
    return stopped;
}

// A termination signal stops the command line's import in every step: before the first change on disk the process
// ends at once, later the import stops at its next check; the previous disc stays and nothing is left beside it.
struct StopPoint {
    // One moment at which the signal arrives: during call number `number` of the kind `call`. For
    // fopen, `suffix` also selects the file by the end of its path.
    const char* name;
    HookedCall call;
    int number;
    const char* suffix;
    bool beforeTheCopy;  // the process ends at once: no further read, no progress line
};

void PrintTo(const StopPoint& point, std::ostream* out) { *out << point.name; }

class ImporterStopped : public ImporterImport, public testing::WithParamInterface<StopPoint> {};

TEST_P(ImporterStopped, KeepsThePreviousDisc) {
    const StopPoint& point = GetParam();
    // Both signals run on the same disc folder, which works because a stopped import has to leave
    // it as it was.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const StoppedImport stopped = importWithStopSignals(disc, dir / "output.txt", [&] {
            signalInCall(point.call, point.number, signal, point.suffix);
        });
        EXPECT_EQ(stopped.lastLine, "result 7 Import cancelled.");
        EXPECT_EQ(stopped.exitStatus, 1);
        // Progress lines start with the copy, so they must be missing exactly at the points marked
        // as before it.
        EXPECT_EQ(readFile(dir / "output.txt").find("progress") == std::string::npos, point.beforeTheCopy);
        if (point.beforeTheCopy) EXPECT_EQ(stopped.readsAfterStop, 0);
        expectDiscUnchanged();
    }
}

// The call numbers fit the sample disc: the first, fourth and eighth pread fall before the copy,
// the 30th large read well inside it. A number higher than the calls made would send no signal,
// and the exit status 3 would fail the test.
INSTANTIATE_TEST_SUITE_P(
    Importer, ImporterStopped,
    testing::Values(StopPoint{"WhileOpeningTheImage", HookedCall::pread, 1, "", true},
                    StopPoint{"WhileListingTheTree", HookedCall::pread, 4, "", true},
                    StopPoint{"LateInTheListing", HookedCall::pread, 8, "", true},
                    StopPoint{"InTheFirstLargeReadOfTheCopy", HookedCall::largePread, 1, "", false},
                    StopPoint{"LaterInTheCopy", HookedCall::largePread, 30, "", false},
                    StopPoint{"WhileFlushingTheCopy", HookedCall::syncfs, 1, "", false},
                    StopPoint{"WhileCheckingTheBootExecutable", HookedCall::fopen, 1, "disc.importing/SLUS_298.76",
                              false}),
    [](const testing::TestParamInfo<StopPoint>& point) { return point.param.name; });

// One that comes during the swap lets it finish, and the result says so.
TEST_F(ImporterImport, TerminationSignalDuringTheSwapLetsItFinish) {
    // Both ways of swapping: the exchange in one step, and the two renames with a gap between
    // them.
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange);
        const StoppedImport stopped = importWithStopSignals(disc, dir / "output.txt", [&] {
            if (!exchange) refuseExchange();
            // Sends SIGTERM instead of the kill, after the exchange or after the first of the two
            // renames. At the latter moment no disc folder exists, so stopping there would leave
            // the user without one.
            killAfterRenameTo(exchange ? "/disc" : ".old", SIGTERM);
            // No path opened by the import ends in this suffix, so this hook sends nothing.
            // signalSent() therefore stays false, and the child exits with 3 although its import
            // succeeded.
            signalInCall(HookedCall::fopen, 1, SIGTERM, "never opened");
        });
        EXPECT_EQ(stopped.lastLine,
                  "result 0 Imported 10 files (3 MB): the stop came as the new disc was being put in place, too late "
                  "to undo.");
        EXPECT_EQ(stopped.exitStatus, 3) << "the signal came from the rename";
        EXPECT_EQ(snapshot(disc), sampleContent());
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_FALSE(fs::exists(dir / "disc.old"));
        // The first round replaced the previous import, so the second gets an old file again that
        // its swap has to remove.
        writeFile(disc / "OLD.TXT", "previous import");
    }
}

// The exchange gives two points, since the old folder first has the staging name and then ".old";
// the two renames give one, as there the old folder is already ".old" when the new one gets its
// name.
INSTANTIATE_TEST_SUITE_P(Importer, ImporterKilledAfterSwap,
                         testing::Values(KillAfterSwap{"RightAfterTheExchange", true, "", "disc.importing"},
                                         KillAfterSwap{"AfterTheExchangedFolderWasRenamed", true, ".old", "disc.old"},
                                         KillAfterSwap{"AfterTheSecondRename", false, "", "disc.old"}),
                         [](const testing::TestParamInfo<KillAfterSwap>& point) { return point.param.name; });

}  // namespace
