// The import under storage and reading faults, and two imports into one disc folder at once: the right code and
// message, and the previous disc folder whole.
#include "soak_support.h"

#include "orvane/importer/disc_import.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using namespace soak_test;
using importer_test::readFile;
using importer_test::snapshot;
using importer_test::writeFile;
namespace fs = importer_test::fs;

// Fixture that gives a test a disc folder with an earlier import in it and a snapshot to compare
// with after a failed import.
class SoakFaults : public testing::Test {
protected:
    SoakFaults() {
        writeFile(folder / "OLD.TXT", "previous import");
        before = snapshot(folder);
    }

    // Checks the contents against the snapshot, then that neither working folder was left beside
    // the disc folder. It reads before at the time of the call, so a test that changes the folder
    // on purpose must not rely on it unless it updates before as well.
    void expectPreviousImportKept() {
        EXPECT_EQ(snapshot(folder), before);
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_FALSE(fs::exists(dir / "disc.old"));
    }

    importer_test::TempDir dir;
    // Must be declared after dir, since members are initialised in declaration order and this path
    // is built from it.
    path folder = dir / "disc";
    Content before;
};

TEST_F(SoakFaults, FileSizeLimitStopsTheCopyAtAnyPoint) {
    // The limits of 1 byte, 4 KiB and 1 MiB make writing fail at different depths of the copy.
    for (const rlim_t limit : {rlim_t{1}, rlim_t{4096}, rlim_t{1} << 20}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const auto run = importer_test::runImporter({ORVANE_SAMPLE_DISC, folder.string()}, [limit] {
            // Passing the file size limit raises SIGXFSZ, which ends a process by default. With
            // the signal ignored the write fails with an error instead, which the importer can
            // report.
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and the hard limit are equal, so an unprivileged process cannot raise the
            // soft one again.
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        });
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_TRUE(run.out.find("result 6 Could not write ") != std::string::npos) << run.out;
        EXPECT_TRUE(run.out.find(": the storage may be full, so free some space, then try again.\n") !=
                    std::string::npos)
            << run.out;
        expectPreviousImportKept();
    }
}

TEST_F(SoakFaults, DestinationWithoutWritePermission) {
    ::chmod(dir.path().c_str(), 0555);
    // The parent folder is read-only at this point, and new entries such as disc.importing would
    // have to be created there. In the lambda the group is dropped before the user, because after
    // setuid the process may no longer change its group. Exit code 126 differs from the expected
    // 1, so a failed drop shows up as a test failure.
    const auto run = importer_test::runImporter({ORVANE_SAMPLE_DISC, folder.string()}, [] {
        // The superuser writes anywhere; the import runs as an ordinary user then.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.find("result 6 Could not write ") != std::string::npos) << run.out;
    // The mode is back to 0700 by now, so the checks run on a folder with its usual access.
    expectPreviousImportKept();
}

TEST_F(SoakFaults, DiscFolderThatIsAFileIsKept) {
    // The fixture's folder has to go first so that a plain file can take its name; from then on
    // before no longer describes what is there, and the test compares the file's text itself.
    fs::remove_all(folder);
    writeFile(folder, "a file of the user's");
    const auto run = importer_test::runImporter({ORVANE_SAMPLE_DISC, folder.string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.ends_with("result 6 Could not replace the old disc folder: check that you may write in "
                                  "Orvane's data folder, then try again.\n"))
        << run.out;
    EXPECT_EQ(readFile(folder), "a file of the user's");
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
    EXPECT_FALSE(fs::exists(dir / "disc.old"));
}

// Fills the file system holding `file` to the last byte, as another program might while an import runs.
void fillFileSystem(const path& file) {
    FILE* filler = std::fopen(file.c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::vector<char> block(64 * 1024, 'f');
    // Starts with 64 KiB writes and halves the size after a failure, down to single bytes, so that
    // the last partial block is used up too. The loop ends when a 1-byte write fails and size
    // becomes 0.
    for (std::size_t size = block.size(); size > 0;) {
        // Without the flush, fwrite could succeed by merely filling the stdio buffer, and a full
        // file system would go unnoticed.
        if (std::fwrite(block.data(), 1, size, filler) != size || std::fflush(filler) != 0) {
            size /= 2;
            std::clearerr(filler);
        }
    }
    // The file is closed but not removed, so the space stays taken until the caller deletes it.
    std::fclose(filler);
}

int fillOnFirstProgress(uint64_t done, uint64_t, const char*, void* user) {
    // Static, so the filling happens once per process however many imports use this callback.
    static bool filled = false;
    if (done > 0 && !filled) {
        filled = true;
        fillFileSystem(*static_cast<const path*>(user));
    }
    return 1;
}

// A small file system of its own that runs full during the copy. It is mounted in a mount namespace of this test
// process, which needs the superuser; elsewhere the test is skipped.
TEST_F(SoakFaults, FileSystemRunsFullDuringTheCopy) {
    // The order matters: an ordinary user stops at the first test, before anything is changed.
    // Making the mounts private, recursively from the root, keeps the tmpfs mounted below from
    // propagating to the rest of the system.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "a file system of the test's own needs the superuser";
    }
    const path small = dir / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=24m") != 0) {
        GTEST_SKIP() << "no file system of the test's own: " << std::strerror(errno);
    }
    const path disc = small / "disc";
    writeFile(disc / "OLD.TXT", "previous import");
    // This test uses a disc folder on the small file system rather than the fixture's, so it keeps
    // its own snapshot and does not call expectPreviousImportKept.
    const Content previous = snapshot(disc);

    // Lies beside the disc folder, not in it, so it takes up the same storage without showing up
    // in the snapshot.
    path filler = small / "filler";
    char message[512] = {};
    // Called in this process rather than through runImporter, since the progress callback has to
    // be a function of the test.
    const int code = orvane_disc_import(ORVANE_SAMPLE_DISC, disc.c_str(), fillOnFirstProgress, &filler, message,
                                        sizeof message);
    EXPECT_EQ(code, kImportNotWritable);
    EXPECT_TRUE(std::string(message).starts_with("Could not write ")) << message;
    EXPECT_TRUE(std::string(message).ends_with(": the storage may be full, so free some space, then try again."))
        << message;
    EXPECT_EQ(snapshot(disc), previous);
    EXPECT_FALSE(fs::exists(small / "disc.importing"));

    // Once there is room again, the import goes through.
    fs::remove(filler);
    // Passes no callback, so nothing fills the storage this time.
    EXPECT_EQ(orvane_disc_import(ORVANE_SAMPLE_DISC, disc.c_str(), nullptr, nullptr, message, sizeof message),
              kImportDone)
        << message;
    EXPECT_EQ(installedAnswer(disc), "installed 1\n");
    ::umount2(small.c_str(), MNT_DETACH);
}

// An image that changes under the import: the callback damages it once the copy has begun.
struct ImageChange {
    path image;
    std::function<void(const path&)> change;
    // Kept per object, so a new ImageChange damages its own image once, whichever ones ran before
    // it.
    bool done = false;

    // Static so that it can be passed as a plain function pointer; the object itself comes back
    // through user. The parameter done counts progress, while self->done records that the change
    // was made.
    static int onProgress(uint64_t done, uint64_t, const char*, void* user) {
        auto* self = static_cast<ImageChange*>(user);
        if (done > 0 && !self->done) {
            self->done = true;
            self->change(self->image);
        }
        return 1;
    }
};

// One way to damage the image, with the label for the trace and the start of the message it must
// lead to.
struct ReadingFault {
    const char* name;
    std::function<void(const path&)> change;
    const char* messageStart;
};

TEST_F(SoakFaults, ImageChangedWhileRead) {
    const std::string boot = importer_test::sampleBootExecutable();
    const ReadingFault faults[] = {
        {"truncated to its first sectors", [](const path& image) { fs::resize_file(image, 24 * 2048); },
         "The disc image is incomplete or damaged ("},
        {"boot executable overwritten",
         [boot](const path& image) {
             std::string bytes = readFile(image);
             // Finds the executable inside the image by its first 4096 bytes, so the test needs no
             // knowledge of the disc's layout.
             const std::size_t at = bytes.find(boot.substr(0, 4096));
             ASSERT_NE(at, std::string::npos);
             std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
             // Seven bytes in the middle are replaced and the image keeps its size, so only a
             // check of the contents can notice the change.
             file.seekp(static_cast<std::streamoff>(at + boot.size() / 2));
             file.write("changed", 7);
         },
         "SLUS_298.76 does not match the USA release"},
    };
    for (const ReadingFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Must outlive the import call below, which gets its address as the callback's user
        // pointer.
        ImageChange change{dir / "changing.iso", fault.change};
        // Copies the sample afresh for each fault, because the previous round left a damaged image
        // under this name and the sample itself must stay intact.
        fs::copy_file(ORVANE_SAMPLE_DISC, change.image, fs::copy_options::overwrite_existing);
        char message[512] = {};
        const int code = orvane_disc_import(change.image.c_str(), folder.c_str(), ImageChange::onProgress, &change,
                                            message, sizeof message);
        EXPECT_EQ(code, kImportUnreadable);
        EXPECT_TRUE(std::string(message).starts_with(fault.messageStart)) << message;
        expectPreviousImportKept();
    }
}

// Two imports of different discs started together, several times: whatever each reports, the disc folder ends
// whole, as one of the two discs, and nothing is left beside it.
TEST_F(SoakFaults, TwoImportsAtOnce) {
    const Disc discs[2] = {sampleDisc(), variantDisc(dir.path(), "the other disc\n")};
    unsigned bothSucceeded = 0, oneRefused = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t first = startImport(discs[0].image, folder, dir / "first.out");
        // Both processes are started before either is waited for, so that they can overlap.
        const pid_t second = startImport(discs[1].image, folder, dir / "second.out");
        // Checks only that the process ended by itself and not by a signal; success or refusal is
        // read from its result line.
        EXPECT_TRUE(WIFEXITED(waitFor(first)));
        EXPECT_TRUE(WIFEXITED(waitFor(second)));
        const std::string results[2] = {resultLine(dir / "first.out"), resultLine(dir / "second.out")};
        const auto content = snapshot(folder);
        EXPECT_TRUE(content == discs[0].content || content == discs[1].content || content == before)
            << results[0] << " / " << results[1];
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_FALSE(fs::exists(dir / "disc.old"));
        EXPECT_EQ(installedAnswer(folder), "installed 1\n");
        const bool succeeded[2] = {results[0].starts_with("result 0 "), results[1].starts_with("result 0 ")};
        // Two simultaneous imports may not block each other: at least one has to succeed in every
        // round.
        EXPECT_TRUE(succeeded[0] || succeeded[1]) << results[0] << " / " << results[1];
        for (int i = 0; i < 2; ++i) {
            if (!succeeded[i]) {
                // The only failure accepted is the refusal because of the other import, word for
                // word.
                EXPECT_EQ(results[i], "result 6 Another import into this disc folder is running: wait until it has finished, "
                          "then try again.") << results[1 - i];
                ++oneRefused;
            }
        }
        bothSucceeded += succeeded[0] && succeeded[1];
        // The next round starts from this content, so it becomes the previous import to compare
        // with.
        before = content;
    }
    // Which outcome occurs depends on timing, so the tally is printed for information and not
    // checked.
    std::printf("two imports at once, 6 rounds: both succeeded %u, one refused %u\n", bothSucceeded, oneRefused);
}

}  // namespace
