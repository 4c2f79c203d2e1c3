// The orvane-disc-import program: usage, check, the progress and result lines, exit statuses and write failures.
#include "support.h"

#include "orvane/importer/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

namespace {

using namespace importer_test;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ImporterCommandLine, WrongArgumentCountPrintsUsage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--check"}, {"image.iso"}, {"a", "b", "c"}}) {
        const ProgramRun run = runImporter(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "usage: orvane-disc-import <image> <disc-folder> | --check <disc-folder>\n");
    }
}

TEST(ImporterCommandLine, ImportsThenChecks) {
    TempDir dir;
    const std::string disc = (dir / "disc").string();
    EXPECT_EQ(runImporter({"--check", disc}).out, "installed 0\n");

    const ProgramRun run = runImporter({ORVANE_SAMPLE_DISC, disc});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "progress 0 3543049 DATA/FIELD/NORTH/RUINS/DEEP/MAP.BIN");
    EXPECT_EQ(lines[lines.size() - 2], "progress 3543049 3543049 SYSTEM.CNF")
        << "the final call with an empty name repeats the last figure and prints nothing";
    EXPECT_EQ(lines.back(), "result 0 Imported 10 files (3 MB).");
    EXPECT_NE(run.out.find("progress 766067 3543049 IOP/ZERO.BIN\nprogress 766067 3543049 MOVIE/OPENING.PSS\n"),
              std::string::npos);

    const ProgramRun check = runImporter({"--check", disc});
    EXPECT_EQ(check.exitStatus, 0);
    EXPECT_EQ(check.out, "installed 1\n");
}

TEST(ImporterCommandLine, FailedImportPrintsItsResultAndExitsWithOne) {
    TempDir dir;
    const ProgramRun run = runImporter({(dir / "missing.iso").string(), (dir / "disc").string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "result 1 The disc image is not there any more: check that its drive is connected, or choose it "
                       "again where it is now.\n");
}

TEST(ImporterCommandLine, CheckIsAlwaysACheck) {
    TempDir dir;
    const ProgramRun run = runImporter({"--check", ORVANE_SAMPLE_DISC});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "installed 0\n");
}

// A file-size limit makes the write of the first file larger than it fail: code 6, and the previous import stays.
TEST(ImporterCommandLine, WriteFailureKeepsThePreviousImport) {
    TempDir dir;
    const fs::path disc = dir / "disc";
    writeFile(disc / "OLD.TXT", "previous import");
    const ProgramRun run = runImporter({ORVANE_SAMPLE_DISC, disc.string()}, [] {
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(linesOf(run.out).back(), "result 6 Could not write MOVIE/OPENING.PSS: the storage may be full, so free some space, then "
              "try again.");
    EXPECT_EQ(snapshot(disc), (std::map<std::string, std::string>{{"OLD.TXT", "previous import"}}));
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
}

// The importer's standard output is a pipe kept full but for the bytes of its first `lines` lines, so the program
// stops in the write of the next one, with the copy under way and nothing moving.
class BlockedImporter {
public:
    BlockedImporter(const std::vector<std::string>& args, const std::vector<std::string>& lines) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        std::size_t room = 0;
        for (const std::string& line : lines) room += line.size() + 1;
        const long page = ::sysconf(_SC_PAGESIZE);
        const int capacity = ::fcntl(out[1], F_GETPIPE_SZ);
        if (room >= static_cast<std::size_t>(page)) throw std::runtime_error("the lines do not fit one page");
        // Whole pages of filler, then a last page with exactly `room` bytes free; the lines merge into it.
        filler_ = static_cast<std::size_t>(capacity) - room;
        const std::string filler(filler_, '#');
        if (::write(out[1], filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
            throw std::runtime_error("filler not written");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::vector<char*> argv{const_cast<char*>(ORVANE_IMPORTER_PROGRAM)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~BlockedImporter() { ::close(out_); }

    // True once the program waits in a write to its full pipe. Where the kernel hides the wait channel, a program
    // found asleep twice in a row is taken as blocked: nothing else of an import on local files sleeps that long.
    bool waitUntilBlocked() const {
        const std::string proc = "/proc/" + std::to_string(pid_);
        int asleep = 0;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string waitsIn = readFile(proc + "/wchan");
            if (waitsIn.find("pipe_write") != std::string::npos) return true;
            const std::string stat = readFile(proc + "/stat");
            const std::size_t state = stat.rfind(") ");
            asleep = state != std::string::npos && stat.compare(state + 2, 1, "S") == 0 ? asleep + 1 : 0;
            if ((waitsIn.empty() || waitsIn == "0") && asleep >= 2) return true;
            ::usleep(50000);
        }
        return false;
    }

    void signal(int number) const { ::kill(pid_, number); }

    // Everything the program wrote after the filler, and its exit status.
    std::pair<std::string, int> finish() {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(out_, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return {text.substr(std::min(filler_, text.size())), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::size_t filler_ = 0;
};

// SIGTERM or SIGINT in the middle of the copy: the import stops at its next chunk, removes its staging folder,
// prints its result line and exits; the previous import stays.
TEST(ImporterCommandLine, TerminationSignalStopsTheImportAndCleansUp) {
    TempDir reference;
    const auto lines = linesOf(runImporter({ORVANE_SAMPLE_DISC, (reference / "disc").string()}).out);
    // Up to the line before the opening movie, a file of several chunks: the program blocks in the line after its
    // first chunk.
    std::size_t movie = 0;
    while (movie < lines.size() && lines[movie].find(" MOVIE/OPENING.PSS") == std::string::npos) ++movie;
    ASSERT_LT(movie + 1, lines.size());
    const std::vector<std::string> before(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(movie) + 1);

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path disc = dir / "disc";
        writeFile(disc / "OLD.TXT", "previous import");
        BlockedImporter importer({ORVANE_SAMPLE_DISC, disc.string()}, before);
        ASSERT_TRUE(importer.waitUntilBlocked());
        EXPECT_EQ(fs::file_size(dir / "disc.importing/MOVIE/OPENING.PSS"), 524288u) << "stopped after one chunk";
        importer.signal(signal);
        const auto [out, exitStatus] = importer.finish();
        EXPECT_EQ(exitStatus, 1);
        const auto printed = linesOf(out);
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back(), "result 7 Import cancelled.");
        EXPECT_EQ(printed.size(), before.size() + 2) << "the blocked line, then the result";
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_EQ(snapshot(disc), (std::map<std::string, std::string>{{"OLD.TXT", "previous import"}}));
    }
}

extern "C" int importFromC(const char* image, const char* discFolder, char* message, size_t messageSize);
extern "C" int installedFromC(const char* discFolder);
extern "C" int cancelledCodeFromC(void);

// The two entry points called from a C file that includes their header.
TEST(ImporterCommandLine, EntryPointsServeCPrograms) {
    TempDir dir;
    const std::string disc = (dir / "disc").string();
    char message[64] = {};
    EXPECT_EQ(importFromC(ORVANE_SAMPLE_DISC, disc.c_str(), message, sizeof message), 0);
    EXPECT_STREQ(message, "Imported 10 files (3 MB).");
    EXPECT_EQ(installedFromC(disc.c_str()), 1);
    EXPECT_EQ(cancelledCodeFromC(), 7);
}

TEST(ImporterCommandLine, ReportSkipsOnlyRepeatsWithoutAName) {
    testing::internal::CaptureStdout();
    orvane::importer::report(11, 99, "A.BIN", nullptr);
    orvane::importer::report(11, 99, "", nullptr);
    orvane::importer::report(11, 99, "B.BIN", nullptr);
    orvane::importer::report(12, 99, "", nullptr);
    EXPECT_EQ(orvane::importer::report(12, 99, "", nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "progress 11 99 A.BIN\nprogress 11 99 B.BIN\nprogress 12 99 \n");
}

}  // namespace
