// Tests of the whole-program recompiler: the output set it writes and the programs it refuses.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"
#include "hostile_images.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBinaryDir = ORVANE_DIFF_BINARY_DIR;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = fs::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// Sets the size of the named symbol in an ELF image, found through its section headers.
void setSymbolSize(std::vector<uint8_t>& elf, const std::string& name, uint32_t size) {
    const uint32_t sections = read32(elf, 32);
    const uint16_t count = static_cast<uint16_t>(elf[48] | elf[49] << 8);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t header = sections + i * 40u;
        if (read32(elf, header + 4) != 2) {  // SHT_SYMTAB
            continue;
        }
        const size_t strings = read32(elf, sections + read32(elf, header + 24) * 40u + 16);
        for (size_t at = read32(elf, header + 16); at < read32(elf, header + 16) + read32(elf, header + 20); at += 16) {
            if (name == reinterpret_cast<const char*>(&elf[strings + read32(elf, at)])) {
                std::memcpy(&elf[at + 8], &size, 4);
                return;
            }
        }
    }
    FAIL() << "no symbol " << name;
}

std::string loadFailure(const fs::path& path) {
    try {
        eerecompile::recompileProgram(eerecompile::ElfImage::load(path), {});
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

int runTool(const std::string& arguments) {
    const int status = std::system((std::string("'") + ORVANE_EE_RECOMPILE + "' " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_ino;
}

// The number of guest functions a source file defines (each starts a line with "void ").
size_t functionsIn(const std::string& text) {
    size_t count = 0;
    for (size_t at = text.find("\nvoid "); at != std::string::npos; at = text.find("\nvoid ", at + 1)) {
        ++count;
    }
    return count;
}

TEST(EeRecompile, WritesDeclarationsRegistrationAndTheRequestedSources) {
    eerecompile::RecompileOptions options;
    options.sourceFiles = 3;
    const auto files =
        eerecompile::recompileProgram(eerecompile::ElfImage::load(kBinaryDir / "intedge_mips2.elf"), options);
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ee_functions_0.cpp", "ee_functions_1.cpp", "ee_functions_2.cpp",
                                               "ee_functions.h", "ee_registration.cpp", "CMakeLists.txt"}));
    EXPECT_NE(files[3].text.find("void ps2_main(uint8_t*, R5900Context*, PS2Runtime*);\n"), std::string::npos);
    // The registration needs only the declarations; the sources include the runtime's macros first.
    EXPECT_EQ(files[3].text.find("ps2_runtime_macros.h"), std::string::npos);
    EXPECT_NE(files[0].text.find("#include \"ps2_runtime_macros.h\"\n#define PS2_GPR_LOCALS_32BIT 1\n"
                                 "#include \"ps2_gpr_locals.h\"\n#include \"ee_functions.h\"\n"),
              std::string::npos);
    EXPECT_NE(files[4].text.find("    // Register ELF entry function\n    runtime.registerFunction(0x"),
              std::string::npos);
    EXPECT_NE(files[4].text.find(", ps2_start);\n"), std::string::npos);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(files[i].text.find("\nvoid "), std::string::npos) << names[i] << " holds no function";
    }
    EXPECT_NE(files[5].text.find("add_executable(${EE_PROGRAM_NAME}\n  ee_registration.cpp\n  ee_functions_0.cpp\n  "
                                 "ee_functions_1.cpp\n  ee_functions_2.cpp\n)\n"),
              std::string::npos);
}

// Where the bytes at a loaded address lie in an ELF image, found through its section headers.
size_t fileOffsetOf(const std::vector<uint8_t>& elf, uint32_t address) {
    const uint32_t sections = read32(elf, 32);
    const uint16_t count = static_cast<uint16_t>(elf[48] | elf[49] << 8);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t header = sections + i * 40u;
        const uint32_t start = read32(elf, header + 12);
        if (read32(elf, header + 4) == 1 && address >= start && address - start < read32(elf, header + 20)) {
            return read32(elf, header + 16) + (address - start);  // SHT_PROGBITS
        }
    }
    ADD_FAILURE() << "no section holds " << std::hex << address;
    return 0;
}

// Code without 64-bit instructions keeps every register the sign extension of its low word, so its locals are 32 bits
// wide, whatever instruction set the header names; one 64-bit instruction keeps them 64 bits wide.
TEST(EeRecompile, KeepsRegistersOf32BitProgramsIn32BitLocals) {
    const std::vector<uint8_t> mips2 = readFile(kBinaryDir / "intedge_mips2.elf");
    const std::vector<uint8_t> r5900 = readFile(kBinaryDir / "intedge_r5900.elf");
    const auto widened = [](std::vector<uint8_t> elf) {
        const uint32_t daddu = 0x0000002D;  // DADDU $zero, $zero, $zero at the entry
        std::memcpy(&elf[fileOffsetOf(elf, read32(elf, 24))], &daddu, 4);
        return elf;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> elf;
        std::optional<uint32_t> flags;
        bool narrow;
    };
    const std::vector<Case> cases = {{"MIPS II", mips2, std::nullopt, true},
                                     {"MIPS I", mips2, 0x00001001, true},
                                     {"MIPS III without a 64-bit instruction", mips2, 0x20001001, true},
                                     {"R5900 without a 64-bit instruction", r5900, std::nullopt, true},
                                     {"MIPS II with a 64-bit instruction", widened(mips2), std::nullopt, false},
                                     {"R5900 with a 64-bit instruction", widened(r5900), std::nullopt, false}};
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flags) {
            std::memcpy(&c.elf[36], &*c.flags, 4);
        }
        const auto files = eerecompile::recompileProgram(eerecompile::ElfImage::parse(c.elf), {});
        EXPECT_EQ(files[0].text.find("#define PS2_GPR_LOCALS_32BIT 1\n#include \"ps2_gpr_locals.h\"\n") !=
                      std::string::npos,
                  c.narrow);
        EXPECT_NE(files[0].text.find("#include \"ps2_gpr_locals.h\"\n"), std::string::npos);
    }
}

// A source includes <cmath> only when it holds a statement that names the standard library's math (RSQRT.S, MAX.S,
// MIN.S), and the intrinsics only when one names 128-bit values or the vector units (MMI, COP2, LQ, SQ, MOVZ, MOVN);
// otherwise it defines PS2_RUNTIME_WITHOUT_CMATH or PS2_RUNTIME_WITHOUT_VECTORS before the runtime's macros.
TEST(EeRecompile, IncludesCmathAndIntrinsicsOnlyForSourcesThatNeedThem) {
    const std::vector<uint8_t> plain = readFile(kBinaryDir / "intedge_mips2.elf");
    const std::string withoutCmath = "#define PS2_RUNTIME_WITHOUT_CMATH 1\n";
    const std::string withoutVectors = "#define PS2_RUNTIME_WITHOUT_VECTORS 1\n";
    struct Case {
        const char* name;
        std::optional<uint32_t> entryWord;
        bool cmath;
        bool vectors;
    };
    for (const Case& c : {Case{"neither", std::nullopt, false, false}, Case{"RSQRT.S", 0x46000016u, true, false},
                          Case{"MAX.S", 0x46000028u, true, false}, Case{"MIN.S", 0x46000029u, true, false},
                          Case{"PADDW", 0x70000008u, false, true}, Case{"LQ", 0x78000000u, false, true},
                          Case{"MOVZ", 0x0000000Au, false, true}, Case{"VADD", 0x4A000028u, false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> elf = plain;
        if (c.entryWord) {
            std::memcpy(&elf[fileOffsetOf(elf, read32(elf, 24))], &*c.entryWord, 4);
        }
        const auto image = eerecompile::ElfImage::parse(elf);
        const auto whole = eerecompile::recompileProgram(image, {});
        ASSERT_EQ(whole[0].name, "ee_functions_0.cpp");
        const std::string_view heading(whole[0].text.data(), whole[0].text.find("#include \"ps2_runtime_macros.h\""));
        EXPECT_EQ(heading.find(withoutCmath) == std::string::npos, c.cmath);
        EXPECT_EQ(heading.find(withoutVectors) == std::string::npos, c.vectors);

        // One function a source: only the source of the changed function needs more.
        eerecompile::RecompileOptions oneEach;
        oneEach.maxFileBytes = 1;
        size_t sources = 0;
        size_t needing = 0;
        for (const auto& file : eerecompile::recompileProgram(image, oneEach)) {
            if (file.name.starts_with("ee_functions_") && file.name.ends_with(".cpp")) {
                ++sources;
                needing += file.text.find(withoutCmath) == std::string::npos ||
                                   file.text.find(withoutVectors) == std::string::npos
                               ? 1
                               : 0;
            }
        }
        EXPECT_GT(sources, 1u);
        EXPECT_EQ(needing, c.entryWord ? 1u : 0u);
    }
}

// A file that would grow past the size cap is split; a function larger than the cap gets a file of its own.
TEST(EeRecompile, SplitsSourcesBySize) {
    const auto image = eerecompile::ElfImage::load(kBinaryDir / "strings_mips2.elf");
    const auto whole = eerecompile::recompileProgram(image, {});
    ASSERT_EQ(whole[0].name, "ee_functions_0.cpp");
    const size_t functions = functionsIn(whole[0].text);
    ASSERT_GT(functions, 4u);

    struct Case {
        unsigned files;
        size_t maxBytes;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{1, whole[0].text.size() / 3}, Case{2, whole[0].text.size() / 4},
                          Case{1, whole[0].text.size()}}) {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.maxBytes << " bytes");
        eerecompile::RecompileOptions options;
        options.sourceFiles = c.files;
        options.maxFileBytes = c.maxBytes;
        const auto files = eerecompile::recompileProgram(image, options);
        size_t sources = 0;
        size_t defined = 0;
        for (const auto& file : files) {
            if (file.name != eerecompile::functionSourceName(static_cast<unsigned>(sources))) {
                continue;
            }
            const size_t count = functionsIn(file.text);
            const size_t heading = file.text.find("\n\n") + 2;
            EXPECT_TRUE(count == 1 || file.text.size() - heading <= c.maxBytes) << file.name;
            EXPECT_NE(files.back().text.find("  " + file.name + "\n"), std::string::npos) << file.name;
            defined += count;
            ++sources;
        }
        EXPECT_EQ(defined, functions);
        EXPECT_GE(sources, c.files);
        if (c.maxBytes == 1 && c.files == 1) {
            EXPECT_EQ(sources, functions);
        }
        if (c.maxBytes >= whole[0].text.size()) {
            EXPECT_EQ(sources, 1u);
        }
    }
}

// The fast mode, the default, keeps registers in locals and leaves out the per-instruction bookkeeping; the exact
// mode writes the routine generator's text.
TEST(EeRecompile, WritesTheTextOfTheChosenMode) {
    const auto image = eerecompile::ElfImage::load(kBinaryDir / "calls_mips2.elf");
    eerecompile::RecompileOptions exact;
    exact.mode = eegen::EmissionMode::Exact;
    for (const auto& [options, fast] : {std::pair{eerecompile::RecompileOptions{}, true}, std::pair{exact, false}}) {
        SCOPED_TRACE(fast ? "fast" : "exact");
        const auto files = eerecompile::recompileProgram(image, options);
        const std::string& functions = files[0].text;
        EXPECT_EQ(functions.find("#include \"ps2_gpr_locals.h\"") != std::string::npos, fast);
        EXPECT_EQ(functions.find("PS2_GPR_LOCAL(29)") != std::string::npos, fast);
        EXPECT_EQ(functions.find("runtime->gate3BeginInstructionV1(ctx);") != std::string::npos, !fast);
        EXPECT_EQ(functions.find("runtime->hasFunction(") != std::string::npos, !fast);
    }
}

// A switch's table in read-only data is known for good when translating, so the fast mode may go to a case by its
// index; the recompiler learns which sections the program may write from their flags.
TEST(EeRecompile, KnowsWhichSectionsTheProgramMayWrite) {
    const auto image = eerecompile::ElfImage::load(kBinaryDir / "switch_mips2.elf");
    std::map<std::string, bool> writable;
    for (const eerecompile::ElfSection& section : image.sections()) {
        writable[section.name] = section.writable;
    }
    EXPECT_FALSE(writable.at(".text"));
    EXPECT_FALSE(writable.at(".rodata"));
    EXPECT_TRUE(writable.at(".bss"));
    const auto files = eerecompile::recompileProgram(image, {});
    EXPECT_NE(files[0].text.find("goto *tableLabels0[tableIndex];"), std::string::npos);
}

TEST(EeRecompile, GivesStaticFunctionsOfTheSameNameTheirOwnNames) {
    const auto files = eerecompile::recompileProgram(eerecompile::ElfImage::load(kBinaryDir / "names_mips2.elf"), {});
    const std::string& declarations = files[1].text;
    EXPECT_EQ(declarations.find("void helper("), std::string::npos);
    size_t renamed = 0;
    for (size_t at = declarations.find("void helper_"); at != std::string::npos;
         at = declarations.find("void helper_", at + 1)) {
        ++renamed;
    }
    EXPECT_EQ(renamed, 2u);
}

TEST(EeRecompile, RefusesProgramsItCannotTranslate) {
    std::vector<uint8_t> elf = readFile(kBinaryDir / "intedge_mips2.elf");
    std::vector<uint8_t> overlong = elf;
    setSymbolSize(overlong, "main", 0x100000);
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F'};
    const std::vector<uint8_t> truncated(elf.begin(), elf.begin() + 200);

    EXPECT_EQ(loadFailure(writeFile("overlong.elf", overlong)).rfind("Function main at 0x", 0), 0u);
    EXPECT_NE(loadFailure(writeFile("overlong.elf", overlong)).find("runs past the end of section .text."),
              std::string::npos);
    EXPECT_EQ(loadFailure(writeFile("text.elf", text)), "The file is not an ELF file.");
    EXPECT_EQ(loadFailure(writeFile("truncated.elf", truncated)), "The ELF file is truncated.");
    EXPECT_EQ(loadFailure(kBinaryDir / "missing.elf"), "Cannot open " + (kBinaryDir / "missing.elf").string() + ".");
}

// Sized functions may overlap, as an entry point inside a larger routine does; functions that each run to the end
// of the code would make the translation grow with the square of the program's size, and are refused.
TEST(EeRecompile, RefusesFunctionsThatCoverTheCodeManyTimesOver) {
    const std::vector<uint8_t> elf = readFile(kBinaryDir / "intedge_mips2.elf");
    const auto image = eerecompile::ElfImage::load(kBinaryDir / "intedge_mips2.elf");
    uint64_t textEnd = 0;
    for (const auto& section : image.sections()) {
        if (section.name == ".text") textEnd = uint64_t{section.address} + section.size;
    }
    ASSERT_NE(textEnd, 0u);
    std::vector<std::string> functions;
    for (const auto& symbol : image.symbols()) {
        if (symbol.isFunction && symbol.address < textEnd && symbol.address % 4 == 0 &&
            std::find(functions.begin(), functions.end(), symbol.name) == functions.end())
            functions.push_back(symbol.name);
    }
    ASSERT_GT(functions.size(), 8u);
    const auto toTheEnd = [&](std::vector<uint8_t>& changed, const std::string& name) {
        for (const auto& symbol : image.symbols()) {
            if (symbol.name == name) setSymbolSize(changed, name, static_cast<uint32_t>(textEnd - symbol.address));
        }
    };

    std::vector<uint8_t> one = elf;
    toTheEnd(one, "main");
    EXPECT_EQ(loadFailure(writeFile("overlapping_main.elf", one)), "");

    std::vector<uint8_t> all = elf;
    for (const std::string& name : functions) toTheEnd(all, name);
    EXPECT_EQ(loadFailure(writeFile("overlapping_all.elf", all)),
              "The ELF file's functions overlap too much: together they cover its code more than four times over.");
}

// Symbols that all name one long string without a terminator would take memory and time growing with the square
// of the file's size; a few sharing one string are fine.
TEST(EeRecompile, RefusesNamesFarLongerThanTheFile) {
    for (const auto& [count, refused] : {std::pair{5u, false}, std::pair{4000u, true}}) {
        const fs::path path = writeFile("long_names.elf", orvane::hostile::elfSharedLongName(count));
        EXPECT_EQ(loadFailure(path), refused ? "The ELF file's names overlap too much: together they are more than "
                                               "four times as long as the file."
                                             : "")
            << count;
    }
}

// The header's flags name the instruction set: MIPS IV and V, MIPS32 and MIPS64 code is refused (their coprocessor
// and conditional-move encodings are not the R5900's), MIPS I to III and the R5900's own are taken, and only the
// machine field names the R5900.
TEST(EeRecompile, RefusesCodeOfInstructionSetsTheR5900DoesNotRun) {
    const std::vector<uint8_t> elf = readFile(kBinaryDir / "intedge_mips2.elf");
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0x70001007, "MIPS32r2"}, {0x50001000, "MIPS32"}, {0x80000000, "MIPS64r2"}, {0xA0000000, "MIPS64r6"},
        {0x30000000, "MIPS IV"},  {0x40000000, "MIPS V"}, {0x10001001, ""},         {0x00000000, ""},
        {0x20000000, ""},         {0x20924001, ""},       {0x70920000, ""}};
    for (const auto& [flags, architecture] : cases) {
        std::vector<uint8_t> flagged = elf;
        std::memcpy(&flagged[36], &flags, 4);
        const std::string failure = loadFailure(writeFile("flagged.elf", flagged));
        if (architecture.empty()) {
            EXPECT_EQ(failure, "") << std::hex << flags;
            EXPECT_EQ(eerecompile::ElfImage::parse(flagged).declaresR5900(), (flags & 0x00FF0000u) == 0x00920000u)
                << std::hex << flags;
        } else {
            EXPECT_EQ(failure.rfind("The ELF file holds " + architecture + " code, which the R5900 does not run;", 0),
                      0u)
                << std::hex << flags << ": " << failure;
        }
    }
}

// Symbols of assembly sources often carry no size: such a function runs to the next function symbol.
TEST(EeRecompile, AFunctionSymbolWithoutASizeRunsToTheNextFunction) {
    std::vector<uint8_t> elf = readFile(kBinaryDir / "intedge_mips2.elf");
    const auto image = eerecompile::ElfImage::load(kBinaryDir / "intedge_mips2.elf");
    uint32_t main = 0;
    uint32_t next = UINT32_MAX;
    for (const auto& symbol : image.symbols()) {
        if (symbol.isFunction && symbol.name == "main") {
            main = symbol.address;
        }
    }
    for (const auto& symbol : image.symbols()) {
        if (symbol.isFunction && symbol.address > main) {
            next = std::min(next, symbol.address);
        }
    }
    ASSERT_NE(main, 0u);
    ASSERT_NE(next, UINT32_MAX);
    setSymbolSize(elf, "main", 0);
    const auto files = eerecompile::recompileProgram(eerecompile::ElfImage::load(writeFile("unsized.elf", elf)), {});
    std::ostringstream heading;
    heading << std::hex << "// Function: main\n// Address: 0x" << main << " - 0x" << next << "\n";
    EXPECT_NE(files[0].text.find(heading.str()), std::string::npos);
    EXPECT_NE(files[1].text.find("void ps2_main(uint8_t*, R5900Context*, PS2Runtime*);\n"), std::string::npos);
}

TEST(EeRecompile, LeavesAnEarlierOutputSetAloneWhenItFails) {
    const fs::path output = fs::path(testing::TempDir()) / "ee-recompile-output";
    fs::remove_all(output);
    ASSERT_EQ(runTool("'" + (kBinaryDir / "intedge_mips2.elf").string() + "' '" + output.string() + "'"), 0);
    ASSERT_TRUE(fs::exists(output / "ee_registration.cpp"));
    const auto before = readFile(output / "ee_registration.cpp");

    std::vector<uint8_t> overlong = readFile(kBinaryDir / "intedge_mips2.elf");
    setSymbolSize(overlong, "main", 0x100000);
    const fs::path failing = writeFile("overlong.elf", overlong);
    EXPECT_EQ(runTool("'" + failing.string() + "' '" + output.string() + "'"), 1);
    EXPECT_EQ(readFile(output / "ee_registration.cpp"), before);
    EXPECT_FALSE(fs::exists(output.string() + ".staging"));
}

// The output folder is replaced whole, so a path that holds anything else is refused and left as it was.
TEST(EeRecompile, RefusesAnOutputPathHoldingSomethingElse) {
    const fs::path root = fs::path(testing::TempDir()) / "ee-recompile-refusals";
    fs::remove_all(root);
    fs::create_directories(root / "foreign");
    const std::vector<uint8_t> notes = {'k', 'e', 'e', 'p'};
    const fs::path file = writeFile("ee-recompile-refusals/a-file", notes);
    writeFile("ee-recompile-refusals/foreign/notes.txt", notes);
    fs::create_directories(root / "empty");
    const fs::path elf = kBinaryDir / "intedge_mips2.elf";

    struct Case {
        fs::path output;
        int status;
    };
    for (const auto& [output, status] : {Case{file, 1}, Case{root / "foreign", 1}, Case{root / "empty", 0}}) {
        EXPECT_EQ(runTool("'" + elf.string() + "' '" + output.string() + "'"), status) << output;
    }
    EXPECT_EQ(readFile(file), notes);
    EXPECT_EQ(readFile(root / "foreign" / "notes.txt"), notes);
    EXPECT_TRUE(fs::exists(root / "empty" / "CMakeLists.txt"));
    EXPECT_EQ(runTool("'" + elf.string() + "' '" + (root / "empty").string() + "'"), 0);  // its own earlier set
}

TEST(EeRecompile, KeepsTheTimeStampsOfUnchangedFiles) {
    const fs::path output = fs::path(testing::TempDir()) / "ee-recompile-stamps";
    fs::remove_all(output);
    eerecompile::writeOutputSet(output, {{"same.cpp", "int same;\n"}, {"changed.cpp", "int before;\n"}});
    const auto past = fs::last_write_time(output / "same.cpp") - std::chrono::hours(1);
    fs::last_write_time(output / "same.cpp", past);
    fs::last_write_time(output / "changed.cpp", past);

    eerecompile::writeOutputSet(output, {{"same.cpp", "int same;\n"}, {"changed.cpp", "int after;\n"}});
    EXPECT_EQ(fs::last_write_time(output / "same.cpp"), past);
    EXPECT_GT(fs::last_write_time(output / "changed.cpp"), past);
    EXPECT_EQ(readFile(output / "changed.cpp"), (std::vector<uint8_t>{'i', 'n', 't', ' ', 'a', 'f', 't', 'e', 'r', ';', '\n'}));
}

// The tool writes each source as it is made, with the heading for the number of sources expected then: the folder
// must hold exactly the set made in memory, and a second run must keep the time stamps of every file, whether the
// headings were right at once (three sources) or mended at the end (sources split by a small cap). The second run
// knows the number of sources from the first, so every source stays the earlier file.
TEST(EeRecompile, WritesTheSetItMakesAndKeepsUnchangedSources) {
    const fs::path elf = kBinaryDir / "strings_mips2.elf";
    const fs::path output = fs::path(testing::TempDir()) / "ee-recompile-streamed";
    for (const auto& [files, maxBytes] : {std::pair<unsigned, size_t>{2, 4096}, {3, eerecompile::kDefaultMaxFileBytes}}) {
        SCOPED_TRACE(testing::Message() << files << " files, " << maxBytes << " bytes");
        fs::remove_all(output);
        eerecompile::RecompileOptions options;
        options.sourceFiles = files;
        options.maxFileBytes = maxBytes;
        const auto set = eerecompile::recompileProgram(eerecompile::ElfImage::load(elf), options);
        const std::string arguments = "--files " + std::to_string(files) + " --max-file-bytes " +
                                      std::to_string(maxBytes) + " '" + elf.string() + "' '" + output.string() + "'";
        ASSERT_EQ(runTool(arguments), 0);

        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        std::map<std::string, ino_t> inodes;
        for (const auto& file : set) {
            EXPECT_EQ(readFile(output / file.name), std::vector<uint8_t>(file.text.begin(), file.text.end()))
                << file.name;
            fs::last_write_time(output / file.name, past);
            inodes[file.name] = inodeOf(output / file.name);
        }
        EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(output), fs::directory_iterator())),
                  set.size());

        ASSERT_EQ(runTool(arguments), 0);
        for (const auto& file : set) {
            EXPECT_EQ(fs::last_write_time(output / file.name), past) << file.name;
            EXPECT_EQ(inodeOf(output / file.name), inodes[file.name]) << file.name;
        }
    }
}

// A source is written with the heading known at the time; the final heading may keep it, match its length or not.
// Over an earlier set that holds the sources as first written, every source reuses the earlier file: mending its
// heading must leave that set as it was until the commit, and untouched by a run that is dropped.
TEST(EeRecompile, GivesWrittenSourcesTheirFinalHeadings) {
    const fs::path output = fs::path(testing::TempDir()) / "ee-recompile-headings";
    struct Case {
        std::string written;
        std::string final;
    };
    const std::vector<Case> cases = {{"// 1 of 9\n", "// 1 of 9\n"},
                                     {"// 2 of 9\n", "// 2 of 8\n"},
                                     {"// 3 of 9\n", "// 3 of 10\n"},
                                     {"// 4 of 10\n", "// 4 of 9\n"}};
    const auto body = [](size_t i) { return "int body" + std::to_string(i) + ";\n"; };
    const auto expectHeadings = [&](std::string Case::*heading) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string text = cases[i].*heading + body(i);
            EXPECT_EQ(readFile(output / eerecompile::functionSourceName(static_cast<unsigned>(i))),
                      std::vector<uint8_t>(text.begin(), text.end()));
        }
    };
    // Writes the sources with their first headings and ends with `heading`, committed or dropped.
    const auto run = [&](std::string Case::*heading, bool commit) {
        eerecompile::OutputFolder folder(output);
        std::vector<std::string> headings;
        for (const Case& c : cases) {
            folder.addSource(c.written, body(headings.size()));
            headings.push_back(c.*heading);
        }
        folder.finishSources(headings);
        if (commit) {
            folder.commit();
        }
    };
    for (const bool overEarlierSet : {false, true}) {
        SCOPED_TRACE(overEarlierSet ? "over an earlier set" : "into a new folder");
        fs::remove_all(output);
        if (overEarlierSet) {
            run(&Case::written, true);
            run(&Case::final, false);
            expectHeadings(&Case::written);
        }
        run(&Case::final, true);
        expectHeadings(&Case::final);
    }
}

TEST(EeRecompile, ReportsCommandLineMistakes) {
    EXPECT_EQ(runTool(""), 2);
    EXPECT_EQ(runTool("--files 0 a b"), 2);
    EXPECT_EQ(runTool("--max-file-bytes 0 a b"), 2);
    EXPECT_EQ(runTool("--max-file-bytes -1 a b"), 2);
    EXPECT_EQ(runTool("a b --files"), 2);
    EXPECT_EQ(runTool("--bogus a b"), 2);
    EXPECT_EQ(runTool("--mode=slow a b"), 2);
    EXPECT_EQ(runTool("a b c"), 2);
    EXPECT_EQ(runTool("--help"), 0);
}

}  // namespace
