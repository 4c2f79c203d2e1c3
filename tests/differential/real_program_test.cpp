// Real programs nobody here wrote that take longer to build and run (SQLite, bzip2, Lua, xz): built against the
// guests' C library, run under qemu-mipsel and recompiled through ee-run for both instruction sets, with their
// symbols and stripped, in the fast mode; bzip2, Lua and xz also in the exact mode for the R5900 build as linked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <string>

#include "guest_run.h"
#include "libc_run.h"

namespace {

using guest_run::quoted;
using guest_run::run;
using guest_run::RunResult;
using namespace libc_run;

// Create, insert in a transaction, index, query, aggregate, join, window, update and delete over an in-memory
// database; every answer is printed.
TEST(RealPrograms, SqliteWorkAgreesWithQemu) {
    const RunResult reference = run(qemu("sqlite_work"));
    ASSERT_EQ(reference.status, 0) << reference.output;
    ASSERT_NE(reference.output.find("count: 20000 16 37\n"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("check: ok\n"), std::string::npos) << reference.output;
    for (const Build& build : builds()) {
        // The exact mode's C++ of SQLite is 87 MB (its bytecode interpreter alone, emitted in pieces, 5 MB): about
        // 190 CPU-s a build, so it runs for the R5900 build with symbols, R5900 code being what the game's is; the
        // fast mode runs on every build.
        if (build.mode == "exact" && (build.isa != "r5900" || build.stripped)) {
            continue;
        }
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "sqlite_work"));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

// A compression program run as users run it on a file: it writes FILE<suffix> beside it, keeping the file (-k) and
// giving the new one its mode and times. The compressed bytes are qemu's, and decompressing to standard output gives
// the text back.
struct FileCompression {
    const char* program;
    const char* level;
    const char* suffix;
    const char* eeRunOptions;
    size_t size;
};

void compressBesideTheFile(const FileCompression& c) {
    const fs::path folder = runFolder(c.program);
    const std::string text = sampleText(c.size);
    constexpr time_t kWhen = 1600000000;
    const auto compress = [&](const std::string& name, const std::string& runner) {
        const fs::path input = folder / (name + ".txt");
        std::ofstream(input, std::ios::binary) << text;
        fs::permissions(input, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const utimbuf times{kWhen, kWhen};
        ::utime(input.c_str(), &times);
        EXPECT_EQ(run(runner + " -q -k " + c.level + " " + quoted(input.string())).status, 0);
        const fs::path compressed = input.string() + c.suffix;
        struct stat info {};
        EXPECT_EQ(::stat(compressed.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u) << "the mode is not the file's";
        EXPECT_EQ(info.st_mtime, kWhen) << "the modification time is not the file's";
        fs::remove(input);
        return compressed;
    };
    const std::string packed = readFile(compress("qemu", qemu(c.program)));
    ASSERT_GT(packed.size(), 0u);
    ASSERT_LT(packed.size(), text.size() / 4);
    for (const Build& build : fastBuildsAndExactR5900()) {
        SCOPED_TRACE(describe(build));
        const std::string name = build.isa + "-" + build.mode + (build.stripped ? "-stripped" : "");
        const std::string runner = eeRun(build, c.program, "", c.eeRunOptions);
        const fs::path compressed = compress(name, runner);
        EXPECT_TRUE(readFile(compressed) == packed) << "the compressed bytes differ";
        const RunResult unpacked = run(runner + " -d -c " + quoted(compressed.string()));
        EXPECT_TRUE(unpacked.output == text) << "the round trip does not give the text back";
        EXPECT_EQ(unpacked.status, 0);
        fs::remove(compressed);
    }
}

TEST(RealPrograms, Bzip2RoundTripsMegabytesBesideTheFile) {
    compressBesideTheFile({"bzip2", "-9", ".bz2", "", 4u << 20});
}

// Preset 6 takes about 94 MiB to compress, more than ee-run's default guest memory.
TEST(RealPrograms, XzRoundTripsMegabytesBesideTheFile) {
    compressBesideTheFile({"xz", "-6", ".xz", "--memory=128", 3u << 20});
}

// Lua's interpreter on a script of ours (integer and floating-point arithmetic, formatting of doubles, tables,
// strings, closures, coroutines, errors): what it prints is qemu's.
TEST(RealPrograms, LuaScriptAgreesWithQemu) {
    const std::string script = quoted(std::string(ORVANE_REAL_PROGRAMS_DIR) + "/lua_work.lua");
    const RunResult reference = run(qemu("lua", script));
    ASSERT_EQ(reference.status, 0) << reference.output;
    ASSERT_NE(reference.output.find("series 3.141597653564762 2.718281828459046"), std::string::npos)
        << reference.output;
    for (const Build& build : fastBuildsAndExactR5900()) {
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "lua", script));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

}  // namespace
