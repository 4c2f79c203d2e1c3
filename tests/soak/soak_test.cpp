// The import killed again and again at random moments: after every SIGKILL or SIGTERM the disc folder holds the
// whole previous import or the whole new one, and the next import succeeds and leaves nothing beside it.
#include "soak_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

using namespace soak_test;
using importer_test::snapshot;
namespace fs = importer_test::fs;

// ORVANE_SOAK_KILLS sets the number of kills (run_soak.sh passes a larger one for a long run); ORVANE_SOAK_SEED
// repeats a run.
unsigned fromEnvironment(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

class SoakKilledImports : public testing::Test {
protected:
    void importWhole(const Disc& disc) {
        const auto run = importer_test::runImporter({disc.image.string(), folder.string()});
        ASSERT_EQ(run.exitStatus, 0) << run.out;
        expectOnly(disc);
    }

    // The disc folder holds exactly `disc`, and neither the staging nor the previous folder is left.
    void expectOnly(const Disc& disc) {
        EXPECT_EQ(snapshot(folder), disc.content);
        EXPECT_FALSE(fs::exists(dir / "disc.importing"));
        EXPECT_FALSE(fs::exists(dir / "disc.old"));
    }

    importer_test::TempDir dir;
    path folder = dir / "disc";
};

TEST_F(SoakKilledImports, EveryKillLeavesAWholeDiscFolder) {
    const Disc discs[2] = {sampleDisc(), variantDisc(dir.path(), "a second disc folder\n")};
    const unsigned kills = fromEnvironment("ORVANE_SOAK_KILLS", 20);
    const unsigned seed = fromEnvironment("ORVANE_SOAK_SEED", std::random_device{}());
    std::mt19937 random(seed);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(importWhole(discs[0]));
    const auto importTime = std::chrono::steady_clock::now() - started;
    // Moments from the start to a little past a whole import's length, so that every step can be hit.
    std::uniform_int_distribution<int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(importTime).count() * 6 / 5);

    unsigned keptOld = 0, foundNew = 0, betweenRenames = 0;
    int current = 0;
    for (unsigned kill = 0; kill < kills; ++kill) {
        const int next = 1 - current;
        const int signal = random() % 2 == 0 ? SIGKILL : SIGTERM;
        const pid_t pid = startImport(discs[next].image, folder, dir / "killed.out");
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, signal);
        const int status = waitFor(pid);
        SCOPED_TRACE("kill " + std::to_string(kill) + " with signal " + std::to_string(signal) + ", seed " +
                     std::to_string(seed));

        bool newInPlace = false;
        if (fs::exists(folder)) {
            const auto content = snapshot(folder);
            ASSERT_TRUE(content == discs[current].content || content == discs[next].content);
            newInPlace = content == discs[next].content;
            ++(newInPlace ? foundNew : keptOld);
            EXPECT_EQ(installedAnswer(folder), "installed 1\n");
        } else {
            // Only on a file system that cannot exchange two names, killed between the swap's two renames: the
            // previous folder is whole and the next import puts it back before anything else.
            ASSERT_EQ(snapshot(dir / "disc.old"), discs[current].content);
            ++betweenRenames;
        }
        // The import ended as the signal allows: killed by it; stopped by SIGTERM before the swap, saying so, with
        // the old disc kept; or done, the new disc in place (the swap, once begun, is finished).
        const std::string result = resultLine(dir / "killed.out");
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
        } else if (WEXITSTATUS(status) == 0) {
            EXPECT_TRUE(result.starts_with("result 0 ")) << result;
            EXPECT_TRUE(newInPlace);
        } else {
            EXPECT_EQ(signal, SIGTERM);
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(result, "result 7 Import cancelled.");
            EXPECT_FALSE(newInPlace);
        }
        ASSERT_NO_FATAL_FAILURE(importWhole(discs[next]));
        current = next;
    }
    std::printf("%u kills (seed %u): old folder kept %u, new folder in place %u, between the renames %u\n", kills,
                seed, keptOld, foundNew, betweenRenames);
}

}  // namespace
