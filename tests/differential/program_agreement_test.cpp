// Runs each guest program under qemu-mipsel and recompiled through ee-run, and compares output and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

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

// `variant` is "" for the program as linked, "_stripped" without its symbol table, "_partly" with its global
// symbols only.
std::string elfPath(const std::string& program, const std::string& isa, const std::string& variant = "") {
    return std::string(ORVANE_DIFF_BINARY_DIR) + "/" + program + "_" + isa + variant + ".elf";
}

// The arguments after the program's path are handed to the guest; ee-run's own options come before it.
std::string eeRun(const std::string& options) {
    return quoted(ORVANE_EE_RUN) + " --work-dir " + quoted(ORVANE_EE_RUN_WORK) + " " + options;
}

RunResult runQemu(const std::string& program, const std::string& arguments = "") {
    return run(quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath(program, "mips2")) + " " + arguments);
}

// ee-recompile's two emission modes; every program must agree with qemu in both.
constexpr const char* kModes[] = {"fast", "exact"};

RunResult runRecompiled(const std::string& program, const std::string& isa, const std::string& arguments = "",
                        const std::string& mode = "fast", const std::string& variant = "") {
    return run(eeRun("--mode=" + mode + " " + quoted(elfPath(program, isa, variant)) + " " + arguments));
}

constexpr int kNativeFaultStatus = 125;

class GuestProgram : public testing::TestWithParam<const char*> {};

TEST_P(GuestProgram, RecompiledBuildsAgreeWithQemu) {
    const std::string program = GetParam();
    const RunResult reference = runQemu(program);
    ASSERT_FALSE(reference.output.empty()) << "qemu-mipsel printed nothing for " << program;
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(isa) + ", " + mode);
            const RunResult native = runRecompiled(program, isa, "", mode);
            EXPECT_EQ(native.output, reference.output);
            EXPECT_EQ(native.status, reference.status);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Differential, GuestProgram,
                         testing::Values("intedge", "int64", "switch", "calls", "strings", "sort", "interp",
                                         "floatmath", "rare", "names", "shapes", "tails", "recursion", "regvm",
                                         "local_call", "table_guard", "discovery"),
                         [](const testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

// Without symbols, or with the global ones only, ee-recompile finds the functions in the code: every program agrees
// with qemu in both modes, for both instruction sets it is built for.
struct StrippedCase {
    const char* program;
    std::vector<const char*> isas;
    const char* arguments;  // for the guest, and its standard input
    int status;             // the recompiled program's exit status when it is not qemu's, else -1
};

void PrintTo(const StrippedCase& test, std::ostream* out) { *out << test.program; }

class StrippedProgram : public testing::TestWithParam<StrippedCase> {};

TEST_P(StrippedProgram, AgreesWithQemu) {
    const StrippedCase& test = GetParam();
    const RunResult reference = runQemu(test.program, test.arguments);
    ASSERT_FALSE(reference.output.empty()) << "qemu-mipsel printed nothing for " << test.program;
    for (const char* variant : {"_stripped", "_partly"}) {
        for (const char* isa : test.isas) {
            for (const char* mode : kModes) {
                SCOPED_TRACE(std::string(variant) + ", " + isa + ", " + mode);
                const RunResult native = runRecompiled(test.program, isa, test.arguments, mode, variant);
                EXPECT_EQ(native.output, reference.output);
                EXPECT_EQ(native.status, test.status < 0 ? reference.status : test.status);
            }
        }
    }
}

const std::vector<const char*> kBothIsas = {"mips2", "r5900"};

INSTANTIATE_TEST_SUITE_P(
    Differential, StrippedProgram,
    testing::Values(StrippedCase{"intedge", kBothIsas, "", -1}, StrippedCase{"int64", kBothIsas, "", -1},
                    StrippedCase{"switch", kBothIsas, "", -1}, StrippedCase{"calls", kBothIsas, "", -1},
                    StrippedCase{"strings", kBothIsas, "", -1}, StrippedCase{"sort", kBothIsas, "", -1},
                    StrippedCase{"interp", kBothIsas, "", -1}, StrippedCase{"floatmath", kBothIsas, "", -1},
                    StrippedCase{"rare", kBothIsas, "", -1}, StrippedCase{"names", kBothIsas, "", -1},
                    StrippedCase{"shapes", kBothIsas, "", -1}, StrippedCase{"tails", kBothIsas, "", -1},
                    StrippedCase{"recursion", kBothIsas, "", -1}, StrippedCase{"regvm", kBothIsas, "", -1},
                    StrippedCase{"local_call", kBothIsas, "", -1}, StrippedCase{"table_guard", kBothIsas, "", -1},
                    StrippedCase{"discovery", kBothIsas, "", -1},
                    StrippedCase{"trap", kBothIsas, "", kNativeFaultStatus},
                    StrippedCase{"args", {"mips2"}, "one 'two words' ''", -1},
                    StrippedCase{"input", {"mips2"}, "< /dev/null", -1}),
    [](const testing::TestParamInfo<StrippedCase>& test) { return std::string(test.param.program); });

// A program stripped of its section table too (the code segment then holds the read-only data) is read by its
// segments and agrees with qemu in both modes.
TEST(Differential, AProgramWithoutSectionTableAgreesWithQemu) {
    for (const char* program : {"shapes", "switch"}) {
        const std::string copy = std::string(testing::TempDir()) + program + "_without_sections.elf";
        {
            std::ifstream in(elfPath(program, "r5900", "_stripped"), std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ASSERT_GT(bytes.size(), 52u);
            bytes.replace(32, 4, 4, '\0');  // e_shoff
            bytes.replace(46, 6, 6, '\0');  // e_shentsize, e_shnum, e_shstrndx
            std::ofstream(copy, std::ios::binary) << bytes;
        }
        const RunResult reference = runQemu(program);
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(program) + ", " + mode);
            const RunResult native = run(eeRun("--mode=" + std::string(mode) + " " + quoted(copy) + " 2>/dev/null"));
            EXPECT_EQ(native.output, reference.output);
            EXPECT_EQ(native.status, reference.status);
        }
    }
}

// A start discovery cannot see (a jump through a register into the middle of a function) stops the stripped program
// with a fault naming the address, as it does with symbols, never with a wrong result.
TEST(Differential, AStartDiscoveryMissedStopsTheProgram) {
    for (const char* variant : {"_stripped", "_partly"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(variant) + ", " + mode);
            const RunResult native = runRecompiled("unforeseen", "mips2", "2>&1", mode, variant);
            EXPECT_EQ(native.output.rfind("before the jump\n", 0), 0u) << native.output;
            EXPECT_NE(native.output.find("no entry at 0x"), std::string::npos) << native.output;
            EXPECT_EQ(native.status, kNativeFaultStatus);
        }
    }
}

// qemu dies of SIGTRAP; the native runner reports the trap and ends with its fault status.
TEST(Differential, TakenTrapStopsTheProgram) {
    const RunResult reference = runQemu("trap");
    EXPECT_EQ(reference.output, "before the trap\n");
    EXPECT_EQ(reference.status, 128 + SIGTRAP);
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(isa) + ", " + mode);
            const RunResult native = runRecompiled("trap", isa, "", mode);
            EXPECT_EQ(native.output, reference.output);
            EXPECT_EQ(native.status, kNativeFaultStatus);
        }
    }
}

// A jump into a function at an address with no entry stops the program with a fault naming the address, in both
// modes, where running that function from its start would give a wrong result.
TEST(Differential, JumpToAnAddressWithoutAnEntryStopsTheProgram) {
    const RunResult reference = runQemu("unforeseen");
    EXPECT_EQ(reference.output, "before the jump\nplus_one=4\n");
    EXPECT_EQ(reference.status, 0);
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const RunResult native = runRecompiled("unforeseen", "mips2", "2>&1", mode);
        EXPECT_EQ(native.output.rfind("before the jump\n", 0), 0u) << native.output;
        EXPECT_NE(native.output.find("no entry at 0x"), std::string::npos) << native.output;
        EXPECT_EQ(native.status, kNativeFaultStatus);
    }
}

// A call through a null pointer or a pointer to data dies of SIGSEGV under qemu; the recompiled program stops with a
// fault naming the address instead of going on as if the call had returned. A pointer to code calls it. So it does
// without symbols.
TEST(Differential, CallThroughAPointerThatIsNotCodeStopsTheProgram) {
    struct Case {
        const char* input;  // the first byte picks the pointer
        const char* fault;  // what the fault names; empty when the call succeeds
    };
    for (const Case& c : {Case{"n", "no recompiled code at 0x0"}, Case{"d", "no entry at 0x"}, Case{"c", ""}}) {
        const std::string input = std::string("printf ") + c.input + " | ";
        const RunResult reference = run(input + quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath("bad_calls", "mips2")) +
                                        " 2>/dev/null");
        EXPECT_EQ(reference.status, *c.fault != '\0' ? 128 + SIGSEGV : 0) << c.input;
        for (const char* isa : {"mips2", "r5900"}) {
            for (const auto& [variant, mode] : {std::pair{"", "fast"}, {"", "exact"}, {"_stripped", "fast"},
                                                {"_stripped", "exact"}, {"_partly", "fast"}, {"_partly", "exact"}}) {
                SCOPED_TRACE(std::string(c.input) + ", " + isa + variant + ", " + mode);
                const RunResult native = run(input +
                                             eeRun("--mode=" + std::string(mode) + " " +
                                                   quoted(elfPath("bad_calls", isa, variant))) +
                                             " 2>&1");
                EXPECT_EQ(native.output.rfind(reference.output, 0), 0u) << native.output;
                if (*c.fault == '\0') {
                    EXPECT_EQ(native.output, reference.output);
                    EXPECT_EQ(native.status, 0);
                } else {
                    EXPECT_NE(native.output.find(c.fault), std::string::npos) << native.output;
                    EXPECT_EQ(native.status, kNativeFaultStatus);
                }
            }
        }
    }
}

TEST(EeRun, HandsTheCommandLineToTheGuest) {
    const std::string arguments = "one 'two words' ''";
    const RunResult reference = runQemu("args", arguments);
    EXPECT_EQ(reference.output, "program\none\ntwo words\n\n");
    EXPECT_EQ(reference.status, 4);
    const RunResult native = runRecompiled("args", "mips2", arguments);
    EXPECT_EQ(native.output, reference.output);
    EXPECT_EQ(native.status, reference.status);
}

// Standard input reaches the guest, read in pieces to its end, and a descriptor that is not open fails with EBADF.
TEST(EeRun, HandsStandardInputToTheGuest) {
    const std::filesystem::path text = std::filesystem::path(testing::TempDir()) / "guest-input.bin";
    {
        std::ofstream out(text, std::ios::binary);
        out << "first line\nsecond line\n";
        for (int byte = 0; byte < 256; ++byte) {
            out.put(static_cast<char>(byte));
        }
    }
    for (const std::string& input : {text.string(), std::string("/dev/null")}) {
        SCOPED_TRACE(input);
        const RunResult reference = runQemu("input", "< " + quoted(input));
        EXPECT_NE(reference.output.find(input == "/dev/null" ? "bytes=0\n" : "bytes=279\n"), std::string::npos)
            << reference.output;
        EXPECT_NE(reference.output.find("closed descriptor=-9\n"), std::string::npos) << reference.output;
        const RunResult native = runRecompiled("input", "mips2", "< " + quoted(input));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

// ee-recompile keeps the time stamps of unchanged files, so running an unchanged program again compiles nothing.
TEST(EeRun, RunsAnUnchangedProgramAgainWithoutCompiling) {
    namespace fs = std::filesystem;
    ASSERT_EQ(runRecompiled("intedge", "mips2").status, runQemu("intedge").status);
    fs::path buildLog;
    for (const fs::directory_entry& entry : fs::directory_iterator(ORVANE_EE_RUN_WORK)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("intedge_mips2-") && name.ends_with("-fast")) {
            buildLog = entry.path() / "build.log";
        }
    }
    ASSERT_TRUE(fs::exists(buildLog));
    ASSERT_EQ(runRecompiled("intedge", "mips2").status, runQemu("intedge").status);
    std::ifstream in(buildLog);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("no work to do"), std::string::npos) << log;
}

TEST(EeRun, ReportsItsOwnFailuresApartFromTheProgram) {
    constexpr int kUsage = 2;
    constexpr int kCannotBuild = 126;
    EXPECT_EQ(run(eeRun("2>/dev/null")).status, kUsage);
    EXPECT_EQ(run(eeRun("--mode=slow " + quoted(elfPath("intedge", "mips2")) + " 2>/dev/null")).status, kUsage);
    EXPECT_EQ(run(eeRun("--bogus " + quoted(elfPath("intedge", "mips2")) + " 2>/dev/null")).status, kUsage);
    EXPECT_EQ(run(eeRun(quoted(elfPath("missing", "mips2")) + " 2>/dev/null")).status, kCannotBuild);
}

}  // namespace
