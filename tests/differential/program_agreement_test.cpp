// Runs each guest program under qemu-mipsel and as recompiled native code, and compares output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

struct RunResult {
    std::string output;
    int status = -1;  // exit status, or 128 + signal number
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

RunResult run(const std::string& command) {
    RunResult result;
    std::FILE* pipe = ::popen(("exec " + command).c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string elfPath(const std::string& program, const std::string& isa) {
    return std::string(ORVANE_DIFF_BINARY_DIR) + "/" + program + "_" + isa + ".elf";
}

// ee-recompile's two emission modes: the runner of the exact mode carries the suffix "_exact".
constexpr const char* kModeSuffixes[] = {"", "_exact"};

RunResult runNative(const std::string& program, const std::string& isa, const std::string& modeSuffix) {
    return run(quoted(std::string(ORVANE_DIFF_BINARY_DIR) + "/diffrun_" + program + "_" + isa + modeSuffix) + " " +
               quoted(elfPath(program, isa)));
}

class GuestProgram : public testing::TestWithParam<const char*> {};

TEST_P(GuestProgram, RecompiledBuildsAgreeWithQemu) {
    const std::string program = GetParam();
    const RunResult reference = run(quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath(program, "mips2")));
    ASSERT_FALSE(reference.output.empty()) << "qemu-mipsel printed nothing for " << program;
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModeSuffixes) {
            SCOPED_TRACE(std::string(isa) + mode);
            const RunResult native = runNative(program, isa, mode);
            EXPECT_EQ(native.output, reference.output);
            EXPECT_EQ(native.status, reference.status);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Differential, GuestProgram,
                         testing::Values("intedge", "int64", "switch", "calls", "strings", "sort", "interp",
                                         "floatmath", "rare", "names", "shapes"),
                         [](const testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

// qemu dies of SIGTRAP; the native runner reports the trap and ends with its fault status.
TEST(Differential, TakenTrapStopsTheProgram) {
    constexpr int kNativeFaultStatus = 125;
    const RunResult reference = run(quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath("trap", "mips2")));
    EXPECT_EQ(reference.output, "before the trap\n");
    EXPECT_EQ(reference.status, 128 + SIGTRAP);
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModeSuffixes) {
            SCOPED_TRACE(std::string(isa) + mode);
            const RunResult native = runNative("trap", isa, mode);
            EXPECT_EQ(native.output, reference.output);
            EXPECT_EQ(native.status, kNativeFaultStatus);
        }
    }
}

}  // namespace
