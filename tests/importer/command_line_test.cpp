// The orvane-disc-import program: usage, check, the progress and result lines, exit statuses and write failures.
#include "support.h"

#include "orvane/importer/command_line.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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
    EXPECT_EQ(run.out, "result 1 This file could not be read as a disc image (.iso, .chd or .zso).\n");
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
    EXPECT_EQ(linesOf(run.out).back(), "result 6 Could not write MOVIE/OPENING.PSS (is the storage full?).");
    EXPECT_EQ(snapshot(disc), (std::map<std::string, std::string>{{"OLD.TXT", "previous import"}}));
    EXPECT_FALSE(fs::exists(dir / "disc.importing"));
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
