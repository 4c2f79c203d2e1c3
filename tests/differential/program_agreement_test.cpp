// Runs each guest program under qemu-mipsel and recompiled through ee-run, and compares output and exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "guest_run.h"

namespace {

using guest_run::quoted;
using guest_run::run;
using guest_run::RunResult;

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

// A folder for a test's files in the build tree, which is the checkout's own: runs of the suite in several checkouts
// on one machine share the temporary folder, and one run's folders would mislead another's.
std::filesystem::path checkoutFolder() { return ORVANE_DIFF_BINARY_DIR; }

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
                                         "floatmath", "rare", "names", "shapes", "tails", "pointer_tails", "recursion",
                                         "regvm", "local_call", "table_guard", "discovery", "fpulive", "huge"),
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
                    StrippedCase{"pointer_tails", kBothIsas, "", -1}, StrippedCase{"recursion", kBothIsas, "", -1},
                    StrippedCase{"regvm", kBothIsas, "", -1},
                    StrippedCase{"local_call", kBothIsas, "", -1}, StrippedCase{"table_guard", kBothIsas, "", -1},
                    StrippedCase{"discovery", kBothIsas, "", -1},
                    StrippedCase{"trap", kBothIsas, "", kNativeFaultStatus},
                    StrippedCase{"args", {"mips2"}, "one 'two words' ''", -1},
                    StrippedCase{"input", {"mips2"}, "< /dev/null", -1}),
    [](const testing::TestParamInfo<StrippedCase>& test) { return std::string(test.param.program); });

// A program stripped of its section table too (the code segment then holds the read-only data) is read by its
// segments and agrees with qemu in both modes.
TEST(Differential, AProgramWithoutSectionTableAgreesWithQemu) {
    for (const char* program : {"shapes", "switch", "pointer_tails"}) {
        // In the build tree, the checkout's own, so that ee-run finds its earlier build of the copy.
        const std::string copy = std::string(ORVANE_DIFF_BINARY_DIR) + "/" + program + "_without_sections.elf";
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

// The exact mode emits a function of more than 2000 instructions in pieces (`huge`, from make_huge.py, has 12,000
// to 14,000). A trap in a later piece stops the program with the trap's address, as qemu stops with SIGTRAP, and the
// fast mode, which keeps the function whole, names the same address. Differential.SmallPiecesAgree cuts it in the
// fast mode too.
TEST(Differential, ATrapInALaterPieceOfAHugeFunctionNamesItsAddress) {
    constexpr uint32_t kPieceBytes = 2000 * 4;
    const RunResult reference = run("printf f | " + quoted(ORVANE_QEMU_MIPSEL) + " " +
                                    quoted(elfPath("huge", "mips2")) + " 2>/dev/null");
    EXPECT_EQ(reference.status, 128 + SIGTRAP);
    const std::size_t at = reference.output.find("huge at 0x");
    ASSERT_NE(at, std::string::npos) << reference.output;
    const uint32_t start = static_cast<uint32_t>(std::stoul(reference.output.substr(at + 8, 10), nullptr, 16));
    for (const char* isa : {"mips2", "r5900"}) {
        std::string address;
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(isa) + ", " + mode);
            const RunResult native = run("printf f | " +
                                         eeRun("--mode=" + std::string(mode) + " " + quoted(elfPath("huge", isa))) +
                                         " 2>&1");
            EXPECT_EQ(native.output.rfind(reference.output, 0), 0u) << native.output;
            EXPECT_EQ(native.status, kNativeFaultStatus);
            const std::size_t trap = native.output.find("trap at 0x");
            ASSERT_NE(trap, std::string::npos) << native.output;
            const std::string named = native.output.substr(trap + 8, native.output.find_first_not_of(
                                                                        "0123456789abcdefx", trap + 8) - trap - 8);
            EXPECT_GE(std::stoul(named, nullptr, 16) - start, kPieceBytes) << named << " is in the first piece";
            EXPECT_TRUE(address.empty() || named == address) << named << " against " << address;
            address = named;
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

// Routines that hand values to each other in registers no calling convention passes, through a call, a tail jump,
// a call through a register and two routines recursing into each other, agree with qemu; the callee that then traps
// while its caller holds values it did not hand over stops the program at the trap's own address.
TEST(Differential, RegistersNoConventionPassesReachTheCalleeAndATrapInItStops) {
    const RunResult reference = runQemu("unpassed");
    EXPECT_EQ(reference.status, 128 + SIGTRAP);
    const std::string marker = "trap_on_equal=";
    const std::size_t at = reference.output.find(marker);
    ASSERT_NE(at, std::string::npos) << reference.output;
    ASSERT_EQ(reference.output.find("after the trap"), std::string::npos) << reference.output;
    char trap[48];
    std::snprintf(trap, sizeof trap, ": trap at 0x%lx\n", std::stoul(reference.output.substr(at + marker.size())));
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(isa) + ", " + mode);
            const RunResult native = runRecompiled("unpassed", isa, "2>&1", mode);
            EXPECT_EQ(native.output.substr(0, reference.output.size()), reference.output);
            EXPECT_TRUE(native.output.ends_with(trap)) << native.output;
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

// An instruction the translation has no statement for stops the program with a fault naming its address, where a
// comment in its place would let the program go on without it: in a MIPS II program a double named by an odd
// register (a reserved instruction: qemu-mipsel dies of SIGILL), in an R5900 program, which has no doubles, a
// double-precision add.
TEST(Differential, AnInstructionTheTranslationDoesNotHandleStopsTheProgram) {
    const RunResult reference = runQemu("untranslated");
    EXPECT_EQ(reference.output, "before the instruction\n");
    EXPECT_EQ(reference.status, 128 + SIGILL);
    for (const char* isa : {"mips2", "r5900"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(isa) + ", " + mode);
            const RunResult native = runRecompiled("untranslated", isa, "2>&1", mode);
            EXPECT_EQ(native.output.rfind(reference.output, 0), 0u) << native.output;
            EXPECT_NE(native.output.find("an instruction the translation does not handle at 0x"), std::string::npos)
                << native.output;
            EXPECT_EQ(native.output.find("after"), std::string::npos) << native.output;
            EXPECT_EQ(native.status, kNativeFaultStatus);
        }
    }
}

// A MIPS II program built with hard doubles computes what qemu-mipsel does, with symbols and without: the double
// arithmetic of C, and a table of edge cases one instruction each (IEEE results, the default NaN
// 0x7ff7ffffffffffff, conversions of what a word cannot hold to 0x7fffffff, every compare condition, the register
// pairs).
TEST(Differential, DoublePrecisionAgreesWithQemu) {
    EXPECT_EQ(runQemu("doubles").output, "4875\n");
    const RunResult edges = runQemu("doubleedge");
    for (const std::string_view line :
         {"0/0=0x7ff7ffffffffffff\n", "sqrt(-1)=0x7ff7ffffffffffff\n", "1+2^-53=0x3ff0000000000000\n",
          "0x7ff4000000000000 cvt.s.d=0x7fbfffff\n", "0xc1e0000000200000 trunc.w=0x7fffffff\n",
          "ldc1 low=0x0000000054442d18\n", "mtc1 pair=0x3ff0123489abcdef\n"}) {
        EXPECT_NE(edges.output.find(line), std::string::npos) << line << edges.output;
    }
    for (const char* program : {"doubles", "doubleedge"}) {
        const RunResult reference = runQemu(program);
        for (const char* variant : {"", "_stripped"}) {
            for (const char* mode : kModes) {
                SCOPED_TRACE(std::string(program) + variant + ", " + mode);
                const RunResult native = runRecompiled(program, "mips2", "", mode, variant);
                EXPECT_EQ(native.output, reference.output);
                EXPECT_EQ(native.status, reference.status);
            }
        }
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

std::string hexWord(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Floating point by each instruction set's own rules, the instruction set named by the ELF header. A MIPS II build
// computes what qemu-mipsel does: IEEE infinities, the MIPS FPU's default NaN 0x7fbfffff, SQRT.S of fs, conversions
// of what a word cannot hold to 0x7fffffff, CVT.W.S by the control register's rounding mode. An R5900 build follows
// the R5900: the largest magnitude for a division by zero, SQRT.S of the magnitude of ft (the program's SQRT.S names
// $f12 in fs and holds another value in ft), conversions that saturate.
TEST(Differential, FloatingPointFollowsEachInstructionSetsRules) {
    const RunResult reference = runQemu("floatedge");
    for (const std::string_view line : {"1/0=0x7f800000\n", "0/0=0x7fbfffff\n", "sqrt(16)=0x40800000\n",
                                        "sqrt(-1)=0x7fbfffff\n", "0xcf000001 trunc.w=0x7fffffff\n",
                                        "0x3fc00000 cvt.w mode 0=0x00000002\n", "0x40200000 round.w=0x00000002\n"}) {
        EXPECT_NE(reference.output.find(line), std::string::npos) << line << reference.output;
    }
    struct Result {
        const char* name;
        uint32_t bits;
    };
    std::string r5900;
    for (const Result& r : {Result{"1/0", 0x7f7fffff}, Result{"-1/0", 0xff7fffff}, Result{"1/-0", 0xff7fffff},
                            Result{"0/0", 0x7f7fffff}, Result{"6/3", 0x40000000}, Result{"sqrt(16)", 0x40000000},
                            Result{"sqrt(-1)", 0x40400000}, Result{"sqrt(-0)", 0x40400000}, Result{"2-2", 0}}) {
        r5900 += std::string(r.name) + "=" + hexWord(r.bits) + "\n";
    }
    const uint32_t truncated[][2] = {
        {0x40400000, 3},          {0xc0400000, 0xfffffffd}, {0x3fc00000, 1},          {0xbfc00000, 0xffffffff},
        {0x40200000, 2},          {0x4f000000, 0x7fffffff}, {0xcf000000, 0x80000000}, {0xcf000001, 0x80000000},
        {0x4effffff, 0x7fffff80}, {0x4f800000, 0x7fffffff}, {0xd0000000, 0x80000000}, {0x7f800000, 0x7fffffff},
        {0xff800000, 0x80000000}, {0x7fa00000, 0x7fffffff}, {0x7fc00000, 0x7fffffff}};
    for (const auto& [word, result] : truncated) {
        r5900 += hexWord(word) + " trunc.w=" + hexWord(result) + "\n";
    }
    // Finite numbers only, which order alike by either rule.
    const float compared[] = {1.0f, 2.0f, -0.0f, 0.0f, 3.40282347e38f};
    for (const float a : compared) {
        for (const float b : compared) {
            uint32_t aBits, bBits;
            std::memcpy(&aBits, &a, sizeof aBits);
            std::memcpy(&bBits, &b, sizeof bBits);
            r5900 += hexWord(aBits) + " " + hexWord(bBits) + " eq lt le" + std::to_string(a == b) +
                     std::to_string(a < b) + std::to_string(a <= b) + "\n";
        }
    }
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const RunResult mips2 = runRecompiled("floatedge", "mips2", "", mode);
        EXPECT_EQ(mips2.output, reference.output);
        EXPECT_EQ(mips2.status, 0);
        const RunResult native = runRecompiled("floatedge", "r5900", "", mode);
        EXPECT_EQ(native.output, r5900);
        EXPECT_EQ(native.status, 0);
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

// Any file name runs: the work folder's name is derived from it, never taken as it is.
TEST(EeRun, RunsAProgramWhateverItsFileIsCalled) {
    namespace fs = std::filesystem;
    const fs::path folder = checkoutFolder() / "ee-run-names";
    fs::create_directories(folder);
    const RunResult reference = runQemu("intedge");
    for (const std::string& name : {std::string("semi;colon \"quoted\" $(name).elf"), std::string(250, 'n') + ".elf"}) {
        SCOPED_TRACE(name);
        fs::copy_file(elfPath("intedge", "mips2"), folder / name, fs::copy_options::overwrite_existing);
        const RunResult native = run(eeRun(quoted((folder / name).string()) + " 2>&1"));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

// The process whose executable is the file, or 0 once `attempts` looks at the process list found none.
pid_t processRunning(const std::filesystem::path& executable, int attempts) {
    namespace fs = std::filesystem;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
            if (!error && exe == executable) {
                return static_cast<pid_t>(std::stol(entry.path().filename().string()));
            }
        }
        ::usleep(50000);
    }
    return 0;
}

// The files a process holds open.
std::vector<std::filesystem::path> openFiles(pid_t process) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(process) + "/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code unreadable;
        files.push_back(fs::read_symlink(it->path(), unreadable));
    }
    return files;
}

// The one work folder ee-run made for the program in the mode under a root.
std::filesystem::path workFolderOf(const std::filesystem::path& root, const std::string& stem,
                                   const std::string& mode = "fast") {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem + "-") && name.ends_with("-" + mode)) {
            return entry.path();
        }
    }
    return {};
}

bool holdsFile(pid_t process, const std::filesystem::path& file) {
    const std::vector<std::filesystem::path> files = openFiles(process);
    return std::find(files.begin(), files.end(), file) != files.end();
}

// ee-run holds the work folder's lock while it builds only: the program it becomes does not hold it, so a second
// run of a built program goes ahead while the first still runs. The hang guard is ten minutes, not a measurement.
TEST(EeRun, ASecondRunDoesNotWaitForTheFirstToEnd) {
    namespace fs = std::filesystem;
    const fs::path root = checkoutFolder() / "ee-run-second-run";
    fs::create_directories(root);
    const std::string input = elfPath("input", "mips2");
    const std::string runInput = quoted(ORVANE_EE_RUN) + " --work-dir " + quoted(root.string()) + " " + quoted(input);
    ASSERT_EQ(run(runInput + " < /dev/null").status, 0);
    const fs::path work = workFolderOf(root, "input_mips2");
    ASSERT_FALSE(work.empty());

    const fs::path fifo = root / "stdin";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::FILE* first = ::popen(("exec " + runInput + " < " + quoted(fifo.string())).c_str(), "r");
    ASSERT_NE(first, nullptr);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // the first run now waits for its input
    ASSERT_GE(writer, 0);
    const pid_t program = processRunning(work / "build" / "ee_program", 1200);
    EXPECT_NE(program, 0) << "the first run never started its program";
    if (program != 0) {
        EXPECT_FALSE(holdsFile(program, work / "lock"));
    }
    const RunResult second = run("timeout 600 " + runInput + " < /dev/null");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, runQemu("input", "< /dev/null").output);
    ::close(writer);
    std::string firstOutput;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, first)) > 0;) {
        firstOutput.append(buffer, got);
    }
    EXPECT_EQ(::pclose(first), 0);
    EXPECT_EQ(firstOutput, second.output);
}

// A compiler launcher may leave a daemon behind (a compiler cache's server); it inherits no descriptor of ee-run's,
// so it does not hold the work folder after the build and the next run goes ahead.
TEST(EeRun, ADaemonLeftByTheCompilerLauncherDoesNotHoldTheFolder) {
    namespace fs = std::filesystem;
    const fs::path root = checkoutFolder() / "ee-run-launcher";
    fs::remove_all(root);  // the launcher is taken when a build folder is configured, so the folder must be new
    fs::create_directories(root);
    const fs::path launcher = root / "launcher.sh";
    const fs::path daemons = root / "daemons";
    {
        std::ofstream script(launcher);
        script << "#!/bin/sh\n(exec sleep 600) >/dev/null 2>&1 </dev/null &\necho $! >> " << quoted(daemons.string())
               << "\nexec \"$@\"\n";
    }
    fs::permissions(launcher, fs::perms::owner_all);
    const std::string runProgram = quoted(ORVANE_EE_RUN) + " --work-dir " + quoted((root / "work").string()) + " " +
                                   quoted(elfPath("intedge", "mips2"));
    const RunResult reference = runQemu("intedge");
    const RunResult built = run("env CMAKE_CXX_COMPILER_LAUNCHER=" + quoted(launcher.string()) + " " + runProgram);
    EXPECT_EQ(built.output, reference.output);
    const fs::path lock = workFolderOf(root / "work", "intedge_mips2") / "lock";
    std::ifstream pids(daemons);
    int daemonCount = 0;
    for (pid_t daemon; pids >> daemon; ++daemonCount) {
        EXPECT_FALSE(holdsFile(daemon, lock)) << daemon;
    }
    EXPECT_GT(daemonCount, 0) << "the launcher was not used";
    const RunResult again = run("timeout 600 " + runProgram);
    EXPECT_EQ(again.output, reference.output);
    EXPECT_EQ(again.status, reference.status);
    std::ifstream stop(daemons);
    for (pid_t daemon; stop >> daemon;) {
        ::kill(daemon, SIGTERM);
    }
}

// A build folder made with another toolchain stamp (a compiler upgraded in place, a rebuilt ee-recompile, a changed
// header of the runtime) is built again from scratch rather than taken as current.
TEST(EeRun, AChangedToolchainBuildsTheProgramAgain) {
    namespace fs = std::filesystem;
    const fs::path root = checkoutFolder() / "ee-run-stamp";
    const std::string ownRun = quoted(ORVANE_EE_RUN) + " --work-dir " + quoted(root.string()) + " --mode=exact " +
                               quoted(elfPath("intedge", "mips2"));
    ASSERT_EQ(run(ownRun).status, runQemu("intedge").status);
    const fs::path work = workFolderOf(root, "intedge_mips2", "exact");
    std::ofstream(work / "toolchain.stamp", std::ios::trunc) << "a compiler that is gone\n";
    ASSERT_EQ(run(ownRun).status, runQemu("intedge").status);
    std::ifstream in(work / "build.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(log.find("no work to do"), std::string::npos) << log;
    EXPECT_NE(log.find("Linking"), std::string::npos) << log;
}

// Under a virtual memory limit that leaves no room for the 4 GiB window of guest memory, the program stops with a
// message that says so, with the runner's fault status.
TEST(EeRun, AVirtualMemoryLimitBelowTheGuestWindowStopsWithAClearMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not start under a virtual memory limit";
#else
    ASSERT_EQ(runRecompiled("intedge", "mips2").status, runQemu("intedge").status);  // built without the limit
    const RunResult limited =
        run("sh -c \"ulimit -v 3000000 && exec " + eeRun(quoted(elfPath("intedge", "mips2"))) + " 2>&1\"");
    EXPECT_NE(limited.output.find("cannot reserve the 4 GiB of address space that guest memory takes"),
              std::string::npos)
        << limited.output;
    EXPECT_EQ(limited.status, kNativeFaultStatus);
#endif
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
