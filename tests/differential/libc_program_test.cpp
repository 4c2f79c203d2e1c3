// Programs built against the guests' C library (newlib with the Linux system-call layer), run under qemu-mipsel and
// recompiled through ee-run in both modes for both instruction sets: output, files and exit status must agree.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "guest_run.h"
#include "libc_run.h"

namespace {

namespace fs = std::filesystem;
using guest_run::quoted;
using guest_run::run;
using guest_run::RunResult;
using namespace libc_run;

constexpr int kNativeFaultStatus = 125;
constexpr int kUsageStatus = 2;

// Files, streams, clocks, the environment and the start-up stack through the C library's functions.
TEST(LibcPrograms, SystemCallsAgreeWithQemu) {
    const fs::path qemuFolder = runFolder("calls-qemu");
    const RunResult reference = run(qemu("libc_calls", quoted(qemuFolder.string())));
    ASSERT_EQ(reference.status, 7) << reference.output;
    ASSERT_NE(reference.output.find("text=0123456789XYcdef\n"), std::string::npos) << reference.output;
    ASSERT_NE(reference.output.find("AT_PAGESZ=4096\n"), std::string::npos) << reference.output;
    const std::string expected =
        withoutPath(withoutPath(reference.output, elfPath("libc_calls", "mips2")), qemuFolder.string());
    for (const Build& build : builds()) {
        SCOPED_TRACE(describe(build));
        const fs::path folder = runFolder("calls-" + build.isa + "-" + build.mode);
        const RunResult native = run(eeRun(build, "libc_calls", quoted(folder.string())));
        EXPECT_EQ(withoutPath(withoutPath(native.output, elfPath("libc_calls", build.isa, build.stripped)),
                              folder.string()),
                  expected);
        EXPECT_EQ(native.status, reference.status);
    }
}

// qemu answers a call no Linux has with ENOSYS; the runtime stops there, naming the call and its address.
TEST(LibcPrograms, AnUnsupportedCallStopsTheProgram) {
    const RunResult reference = run(qemu("libc_calls", "--unsupported"));
    EXPECT_EQ(reference.output, "before the call\nafter the call: 89 1\n");
    for (const Build& build : builds()) {
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "libc_calls", "--unsupported 2>&1"));
        EXPECT_EQ(native.output.rfind("before the call\n", 0), 0u) << native.output;
        EXPECT_NE(native.output.find("system call 4999 is not supported (at 0x"), std::string::npos) << native.output;
        EXPECT_EQ(native.output.find("after the call"), std::string::npos) << native.output;
        EXPECT_EQ(native.status, kNativeFaultStatus);
    }
}

// The R5900's 32 MiB by default; a Linux program that needs more asks ee-run for it.
TEST(LibcPrograms, GuestMemoryGrowsOnRequest) {
    const RunResult reference = run(qemu("libc_memory", "48"));
    ASSERT_EQ(reference.output, "allocated 48 MiB, checksum 1176\n");
    const Build build{"mips2", "fast", false};
    const RunResult small = run(eeRun(build, "libc_memory", "48"));
    EXPECT_NE(small.output.find("cannot allocate block"), std::string::npos) << small.output;
    EXPECT_EQ(small.status, 1);
    for (const Build& each : builds()) {
        SCOPED_TRACE(describe(each));
        const RunResult large = run(eeRun(each, "libc_memory", "48", "--memory=128"));
        EXPECT_EQ(large.output, reference.output);
        EXPECT_EQ(large.status, reference.status);
    }
    for (const char* wrong : {"--memory=16", "--memory=4096", "--memory=lots", "--memory="}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(run(eeRun(build, "libc_memory", "48 2>/dev/null", wrong)).status, kUsageStatus);
    }
}

// The guests' doubles are soft-fp on both ISAs, under qemu too, so they are checked against the host's IEEE
// arithmetic: sums, products and quotients that round, comparisons, and conversions to and from integers and floats.
struct DoubleCase {
    const char* operation;
    double a;
    double b;
};

constexpr double kInfinity = __builtin_inf();

constexpr DoubleCase kDoubleCases[] = {
    {"div", 99311.0, 100.0},        {"div", 1.0, 3.0},          {"div", 2.0, 3.0},
    {"div", -7.0, 1e-300},          {"div", 1.0, 0.0},          {"div", 5e-324, 2.0},
    {"mul", 993.11, 1.1},           {"mul", 1e200, 1e200},      {"mul", 3.0000000000000004, 3.0},
    {"mul", 1e-160, 1e-160},        {"add", 0.1, 0.2},          {"add", 1e16, 1.0},
    {"add", 1e16, 3.0},             {"add", -0.0, 0.0},         {"sub", 1.0, 0.9999999999999999},
    {"sub", 743.11, 1e-13},         {"lt", 1.0, 2.0},           {"lt", 2.0, 1.0},
    {"le", -0.0, 0.0},              {"eq", 0.1 + 0.2, 0.3},     {"eq", kInfinity, kInfinity},
    {"to_int", -2.5, 0},            {"to_int", 2147483647.9, 0}, {"to_int64", -9007199254740993.0, 0},
    {"to_int64", 1e18 + 0.5, 0},    {"to_float", 0.1, 0},       {"to_float", 3.4028235677973366e38, 0},
    {"to_float", 1e-40, 0},         {"to_float", 1.0000000596046448, 0},
};

uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

uint64_t hostResult(const DoubleCase& c) {
    const std::string op = c.operation;
    if (op == "div") return bitsOf(c.a / c.b);
    if (op == "mul") return bitsOf(c.a * c.b);
    if (op == "add") return bitsOf(c.a + c.b);
    if (op == "sub") return bitsOf(c.a - c.b);
    if (op == "lt") return c.a < c.b;
    if (op == "le") return c.a <= c.b;
    if (op == "eq") return c.a == c.b;
    if (op == "to_int") return static_cast<uint32_t>(static_cast<int32_t>(c.a));
    if (op == "to_int64") return static_cast<uint64_t>(static_cast<int64_t>(c.a));
    return std::bit_cast<uint32_t>(static_cast<float>(c.a));  // to_float
}

// Conversions from integers and floats take their operand's bits as they are.
struct BitsCase {
    const char* operation;
    uint64_t bits;
    uint64_t expected;
};

const BitsCase kBitsCases[] = {
    {"int_to", 0xFFFFFFFFu, bitsOf(-1.0)},
    {"unsigned_to", 0xFFFFFFFFu, bitsOf(4294967295.0)},
    {"int64_to", 0x0020000000000001u, bitsOf(9007199254740992.0)},
    {"int64_to", 0x0020000000000003u, bitsOf(9007199254740996.0)},
    {"float_to", std::bit_cast<uint32_t>(0.1f), bitsOf(static_cast<double>(0.1f))},
};

std::string hex16(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// libc_double's arguments for every case above, and the host's results.
struct DoubleRun {
    std::string arguments;
    std::string expected;
};

DoubleRun doubleRun() {
    DoubleRun all;
    for (const DoubleCase& c : kDoubleCases) {
        all.arguments += std::string(c.operation) + " " + hex16(bitsOf(c.a)) + " " + hex16(bitsOf(c.b)) + " ";
        all.expected += hex16(hostResult(c)) + "\n";
    }
    for (const BitsCase& c : kBitsCases) {
        all.arguments += std::string(c.operation) + " " + hex16(c.bits) + " 0 ";
        all.expected += hex16(c.expected) + "\n";
    }
    return all;
}

TEST(LibcPrograms, DoublesAreIeeeArithmetic) {
    const DoubleRun cases = doubleRun();
    EXPECT_EQ(run(qemu("libc_double", cases.arguments)).output, cases.expected);
    for (const Build& build : builds()) {
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "libc_double", cases.arguments));
        EXPECT_EQ(native.output, cases.expected);
        EXPECT_EQ(native.status, 0);
    }
}

// Built with hard doubles for MIPS II (the C library too), the doubles run on the FPU's register pairs, under qemu as
// recompiled: the same cases give the host's results, and printf's digits of doubles, which the C library works out
// with double arithmetic of its own, agree with qemu's.
TEST(LibcPrograms, HardDoublesAreIeeeArithmetic) {
    DoubleRun cases = doubleRun();
    for (const double value : {0.1, 1.0 / 3.0, -743.11, 1e300, 5e-324, 123456789.125, kInfinity}) {
        cases.arguments += "print " + hex16(bitsOf(value)) + " 0 ";
    }
    const std::string hard = "mips2_double";
    const RunResult reference =
        run(quoted(ORVANE_QEMU_MIPSEL) + " " + quoted(elfPath("libc_double", hard)) + " " + cases.arguments);
    EXPECT_EQ(reference.output.rfind(cases.expected, 0), 0u) << reference.output;
    EXPECT_NE(reference.output.find("\n0.10000000000000001 1.000000e-01 0.100\n"), std::string::npos)
        << reference.output;
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const RunResult native = run(eeRun({hard, mode, false}, "libc_double", cases.arguments));
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, 0);
    }
}

// zlib's own test program: compression, gzip files in the working folder, inflate with a dictionary.
TEST(RealPrograms, ZlibExampleAgreesWithQemu) {
    const RunResult reference = run(qemu("zlib_example"), runFolder("zlib-qemu").string());
    ASSERT_EQ(reference.status, 0) << reference.output;
    ASSERT_NE(reference.output.find("inflate with dictionary: hello, hello!"), std::string::npos) << reference.output;
    for (const Build& build : builds()) {
        SCOPED_TRACE(describe(build));
        const RunResult native = run(eeRun(build, "zlib_example"), runFolder("zlib-" + build.isa).string());
        EXPECT_EQ(native.output, reference.output);
        EXPECT_EQ(native.status, reference.status);
    }
}

// minigzip compresses standard input to standard output and back: the compressed bytes are qemu's, and the round
// trip gives the input back.
TEST(RealPrograms, MinigzipRoundTripsMegabytes) {
    const fs::path input = runFolder("minigzip") / "input.txt";
    const std::string text = sampleText(4u << 20);
    std::ofstream(input, std::ios::binary) << text;
    const RunResult reference = run(qemu("minigzip", "< " + quoted(input.string())));
    ASSERT_EQ(reference.status, 0);
    ASSERT_LT(reference.output.size(), text.size() / 2);
    const fs::path compressed = input.parent_path() / "compressed.gz";
    std::ofstream(compressed, std::ios::binary) << reference.output;
    for (const Build& build : builds()) {
        SCOPED_TRACE(describe(build));
        const RunResult packed = run(eeRun(build, "minigzip", "< " + quoted(input.string())));
        EXPECT_TRUE(packed.output == reference.output) << "the compressed bytes differ";
        EXPECT_EQ(packed.status, 0);
        const RunResult unpacked = run(eeRun(build, "minigzip", "-d < " + quoted(compressed.string())));
        EXPECT_TRUE(unpacked.output == text) << "the round trip does not give the input back";
        EXPECT_EQ(unpacked.status, 0);
    }
}

// LZ4's command-line program compresses a file to a file (stat, chmod, utime on the result) at two levels and back;
// the compressed files are qemu's byte for byte.
TEST(RealPrograms, Lz4RoundTripsMegabytesThroughFiles) {
    const fs::path folder = runFolder("lz4");
    const fs::path input = folder / "input.txt";
    const std::string text = sampleText(4u << 20);
    std::ofstream(input, std::ios::binary) << text;
    for (const char* level : {"-1", "-9"}) {
        SCOPED_TRACE(level);
        const fs::path reference = folder / (std::string("qemu") + level + ".lz4");
        ASSERT_EQ(run(qemu("lz4", std::string("-q ") + level + " " + quoted(input.string()) + " " +
                                      quoted(reference.string()))).status,
                  0);
        const std::string packed = readFile(reference);
        ASSERT_LT(packed.size(), text.size() / 2);
        for (const Build& build : builds()) {
            SCOPED_TRACE(describe(build));
            const fs::path compressed = folder / (build.isa + build.mode + level + ".lz4");
            const fs::path back = folder / (build.isa + build.mode + level + ".txt");
            EXPECT_EQ(run(eeRun(build, "lz4", std::string("-q ") + level + " " + quoted(input.string()) + " " +
                                                  quoted(compressed.string()))).status,
                      0);
            EXPECT_TRUE(readFile(compressed) == packed) << "the compressed bytes differ";
            EXPECT_EQ(run(eeRun(build, "lz4", "-q -d " + quoted(compressed.string()) + " " + quoted(back.string())))
                          .status,
                      0);
            EXPECT_TRUE(readFile(back) == text) << "the round trip does not give the input back";
            fs::remove(compressed);
            fs::remove(back);
        }
    }
}

}  // namespace
