// The duskvane-effects command line: exit statuses, segment lookup, the file layout and that the file compiles.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "duskvane/routine_file.h"
#include "mips_builder.h"

namespace {

namespace fs = std::filesystem;

// Makes artificial ELF images with small routines at the addresses in duskvane::kRoutines and
// feeds them to the generator, mostly by running the real program through the shell, and once by
// calling writeRoutineFile directly to see its exceptions. Damaged images check the statuses and
// messages, and whole ones the layout of the text. Each test works in its own folder, which holds
// input, output and logs. The last two tests pass the generated text to a compiler.
constexpr uint32_t kSegmentAddress = 0x160000;
// The segment's bytes begin well past the headers, which end at 52 + 2 * 32 = 116, so the code
// cannot overwrite them.
constexpr uint32_t kSegmentFileOffset = 0x1000;
constexpr uint32_t kRoutinesEnd = 0x286358;  // one past the last word of the highest routine

// Writes the low byte first whatever the host's byte order: 0x160000 becomes 00 00 16 00. The four
// bytes must lie within the vector, as nothing here checks the offset.
void put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}
void put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// An ELF image with an empty first segment and one loadable segment of `segmentSize` bytes at kSegmentAddress,
// filled with small routines: each routine counts in v0 and returns at its last word pair.
std::vector<uint8_t> makeElf(uint32_t segmentSize) {
    using namespace mips_builder;
    std::vector<uint8_t> elf(kSegmentFileOffset + segmentSize, 0);
    elf[0] = 0x7F;
    elf[1] = 'E';
    elf[2] = 'L';
    elf[3] = 'F';
    put32(elf, 28, 52);  // program headers right after the file header
    // Each program header takes 32 bytes and there are two, so they start at 52 and 84.
    put16(elf, 42, 32);
    put16(elf, 44, 2);
    put32(elf, 52 + 0, 4);  // a note segment that must be skipped
    // The loadable header gets its type, file offset, virtual address and file size; its other
    // fields stay zero.
    put32(elf, 84 + 0, 1);
    put32(elf, 84 + 4, kSegmentFileOffset);
    put32(elf, 84 + 8, kSegmentAddress);
    put32(elf, 84 + 16, segmentSize);
    // Adding to the offset, and not subtracting from the size, keeps a segment of size 0 from
    // wrapping around; it gets no code at all.
    for (uint32_t offset = 0; offset + 4 <= segmentSize; offset += 4) {
        put32(elf, kSegmentFileOffset + offset, addiu(v0, v0, 1));
    }
    for (const duskvane::Routine& routine : duskvane::kRoutines) {
        // The return and its delay slot replace the last two filler words. For a routine ending at
        // 0x286358 they go to segment offsets 0x126350 and 0x126354.
        const uint32_t last = routine.address + routine.size - 8 - kSegmentAddress;
        if (last + 8 <= segmentSize) {
            put32(elf, kSegmentFileOffset + last, jr(ra));
            put32(elf, kSegmentFileOffset + last + 4, nop());
        }
    }
    return elf;
}

std::string addressLine(const duskvane::Routine& routine) {
    std::ostringstream line;
    // Hex stays set for both numbers, and the end is exclusive.
    line << std::hex << "// Address: 0x" << routine.address << " - 0x" << routine.address + routine.size << "\n";
    return line.str();
}

class DuskvaneEffects : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the test keeps tests from sharing files, and emptying it first
        // keeps an old output from passing for a new one.
        dir = fs::path(ORVANE_TEST_BINARY_DIR) / "duskvane_effects" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    fs::path writeInput(const std::vector<uint8_t>& bytes) const {
        const fs::path path = dir / "input.elf";
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the tool reads it. A second call in the same test overwrites the first input.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Runs the real program and returns its exit status; its error output goes to dir/stderr.txt.
    int runTool(const std::string& arguments) const {
        // The single quotes keep paths with spaces in one piece; callers quote their own arguments
        // with quoted().
        const std::string command =
            std::string("'") + DUSKVANE_EFFECTS_PATH + "' " + arguments + " 2> '" + (dir / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        // std::system gives a wait status that must be unpacked; -1 stands for a shell that did
        // not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string readText(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    fs::path dir;
};

TEST_F(DuskvaneEffects, WrongArgumentCountIsAUsageError) {
    // The input is a good one, so the status can only come from the number of arguments.
    const fs::path input = writeInput(makeElf(kRoutinesEnd - kSegmentAddress));
    const fs::path output = dir / "out.cpp";
    EXPECT_EQ(runTool(quoted(input)), 2);
    EXPECT_EQ(runTool(quoted(input) + " " + quoted(output) + " extra"), 2);
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(DuskvaneEffects, ShortMissingOrForeignInputWritesNothing) {
    const fs::path output = dir / "out.cpp";
    std::vector<uint8_t> shortElf = makeElf(0);
    // One byte less than the 52-byte file header.
    shortElf.resize(51);
    EXPECT_EQ(runTool(quoted(writeInput(shortElf)) + " " + quoted(output)), 2);
    // Long enough for a header, but without the ELF magic.
    std::vector<uint8_t> foreign(4096, 0);
    EXPECT_EQ(runTool(quoted(writeInput(foreign)) + " " + quoted(output)), 2);
    EXPECT_EQ(runTool(quoted(dir / "missing.elf") + " " + quoted(output)), 2);
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(DuskvaneEffects, AddressOutsideEverySegmentStopsTheRunAndKeepsTheOutput) {
    std::vector<uint8_t> headerOnly = makeElf(0);
    // Exactly one whole file header, so the image gets past the length check and fails only when
    // the first address is looked up.
    headerOnly.resize(52);
    put16(headerOnly, 44, 0);  // no program headers at all
    const fs::path output = dir / "out.cpp";
    EXPECT_NE(runTool(quoted(writeInput(headerOnly)) + " " + quoted(output)), 0);
    EXPECT_NE(readText(dir / "stderr.txt").find("address outside ELF load segment"), std::string::npos);
    // The heading is written before the lookup fails and stays in the output. Searching backwards
    // from position 0 matches at the very start of the text or not at all.
    EXPECT_EQ(readText(output).rfind("// Restored omitted USA SLUS_298.76", 0), 0u);
}

TEST_F(DuskvaneEffects, SegmentMustHoldEveryWholeWord) {
    std::ostringstream out;
    EXPECT_NO_THROW(duskvane::writeRoutineFile(makeElf(kRoutinesEnd - kSegmentAddress), out));

    std::vector<uint8_t> twoBytesShort = makeElf(kRoutinesEnd - kSegmentAddress);
    // Only the size in the header shrinks; the bytes are still there. The last word now starts
    // inside the segment and ends two bytes past it, so checking its first byte alone would let it
    // through.
    put32(twoBytesShort, 84 + 16, kRoutinesEnd - kSegmentAddress - 2);
    std::ostringstream ignored;
    try {
        duskvane::writeRoutineFile(twoBytesShort, ignored);
        ADD_FAILURE() << "the last word is not covered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "address outside ELF load segment");
    }

    std::vector<uint8_t> truncatedFile = makeElf(kRoutinesEnd - kSegmentAddress);
    truncatedFile.resize(truncatedFile.size() - 2);  // the header still claims the full segment
    EXPECT_THROW(duskvane::writeRoutineFile(truncatedFile, ignored), std::runtime_error);
}

TEST_F(DuskvaneEffects, UnwritableOutputEndsWithStatusOne) {
    const fs::path input = writeInput(makeElf(kRoutinesEnd - kSegmentAddress));
    // The output's folder does not exist, so opening it fails; this status differs from the 2 for
    // bad arguments or input.
    EXPECT_EQ(runTool(quoted(input) + " " + quoted(dir / "no-such-folder" / "out.cpp")), 1);
}

TEST_F(DuskvaneEffects, FileHoldsDeclarationsThenEachRoutineWithItsIncludes) {
    const fs::path input = writeInput(makeElf(kRoutinesEnd - kSegmentAddress));
    const fs::path output = dir / "out.cpp";
    ASSERT_EQ(runTool(quoted(input) + " " + quoted(output)), 0);
    const std::string text = readText(output);

    std::string head =
        "// Restored omitted USA SLUS_298.76 battle/effect routines. Generated from the locked\n"
        "// original ELF with the product's vendored decoder/emitter; see tools/duskvane-effects.\n"
        "#include \"ps2_runtime_macros.h\"\n#include \"ps2_runtime.h\"\n";
    for (const duskvane::Routine& routine : duskvane::kRoutines) {
        head += "void " + std::string(routine.name) + "(uint8_t*, R5900Context*, PS2Runtime*);\n";
    }
    // The macro header is expected a second time, after the declarations.
    head += "#include \"ps2_runtime_macros.h\"\n";
    ASSERT_EQ(text.substr(0, head.size()), head);

    std::size_t position = head.size();
    for (const duskvane::Routine& routine : duskvane::kRoutines) {
        const std::string definition = "\n// Function: " + std::string(routine.name) + "\n" +
                                       addressLine(routine) + "void " + std::string(routine.name) +
                                       "(uint8_t* rdram, R5900Context* ctx, PS2Runtime *runtime) {\n";
        // Each search starts after the previous definition, so the routines must appear in table
        // order.
        const std::size_t found = text.find(definition, position);
        ASSERT_NE(found, std::string::npos) << routine.name;
        position = found + definition.size();
    }
    std::size_t includeBlocks = 0;
    // Moving one past each match keeps find from returning the same block again.
    for (std::size_t at = 0; (at = text.find("#ifdef PS2_FUNCTION_LOG_TRACKER\n#include \"ps2_log.h\"", at)) !=
                             std::string::npos;
         ++at) {
        ++includeBlocks;
    }
    EXPECT_EQ(includeBlocks, duskvane::kRoutines.size());
    // The heading check above ensures that the text has at least three characters.
    EXPECT_EQ(text.substr(text.size() - 3), "}\n\n");
}

// Compiles a generated file against the runtime headers with the flags the runtime build uses.
int compileAgainstRuntime(const fs::path& source, const fs::path& log) {
    const std::string command = std::string("'") + ORVANE_TEST_CXX + "' -std=c++20 -msse4.1 -fsyntax-only -Wall -I'" +
                                ORVANE_RUNTIME_INCLUDE_DIR + "' '" + source.string() + "' > '" +
                                log.string() + "' 2>&1";
    // This is the raw status from std::system, so callers can only compare it with 0.
    return std::system(command.c_str());
}

TEST_F(DuskvaneEffects, GeneratedFileCompilesAgainstTheRuntimeHeaders) {
    const fs::path output = dir / "out.cpp";
    ASSERT_EQ(runTool(quoted(writeInput(makeElf(kRoutinesEnd - kSegmentAddress))) + " " + quoted(output)), 0);
    EXPECT_EQ(compileAgainstRuntime(output, dir / "compile.log"), 0) << readText(dir / "compile.log");
    std::cout << readText(dir / "compile.log");  // warnings, shown but not failing: the text is fixed
}

TEST_F(DuskvaneEffects, SampleDiscRoutineFileCompilesAgainstTheRuntimeHeaders) {
    const fs::path sample = ORVANE_SAMPLE_ELF;
    if (!fs::exists(sample)) {
        GTEST_SKIP() << "the sample disc has not been built";
    }
    const fs::path output = dir / "sample_routines.cpp";
    ASSERT_EQ(runTool(quoted(sample) + " " + quoted(output)), 0) << readText(dir / "stderr.txt");
    EXPECT_EQ(compileAgainstRuntime(output, dir / "compile.log"), 0) << readText(dir / "compile.log");
    std::cout << readText(dir / "compile.log");  // warnings, shown but not failing: the text is fixed
}

}  // namespace
