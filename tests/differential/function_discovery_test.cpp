// Tests of function discovery in stripped programs, and of the function list that adds and names functions.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "eerecompile/elf_image.h"
#include "eerecompile/function_discovery.h"
#include "eerecompile/program_recompiler.h"

namespace fs = std::filesystem;
using eerecompile::FoundFunction;
using eerecompile::FunctionEvidence;
using eerecompile::ListedFunction;

namespace {

const fs::path kBinaryDir = ORVANE_DIFF_BINARY_DIR;

eerecompile::ElfImage load(const std::string& name) { return eerecompile::ElfImage::load(kBinaryDir / name); }

// The function symbols of a program as linked: name -> address.
std::map<std::string, uint32_t> functionSymbols(const std::string& name) {
    std::map<std::string, uint32_t> symbols;
    const eerecompile::ElfImage image = load(name);
    for (const auto& symbol : image.symbols()) {
        if (symbol.isFunction) {
            symbols.emplace(symbol.name, symbol.address);
        }
    }
    return symbols;
}

const FoundFunction* foundAt(const std::vector<FoundFunction>& found, uint32_t address) {
    for (const FoundFunction& function : found) {
        if (function.start == address) {
            return &function;
        }
    }
    return nullptr;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string output(const std::string& command, int& status) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t got;
    while (pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, got);
    }
    const int result = pipe != nullptr ? ::pclose(pipe) : -1;
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return text;
}

std::string tool(const std::string& arguments, int& status) {
    return output(std::string("'") + ORVANE_EE_RECOMPILE + "' " + arguments + " 2>&1", status);
}

fs::path writeText(const std::string& name, const std::string& text) {
    // In the build tree, which is the checkout's own: test runs of several checkouts on one machine share the
    // temporary folder. Each test writes files of its own names.
    const fs::path folder = kBinaryDir / "function-discovery";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t u32(const std::string& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// The file offsets of the section headers of an ELF image.
std::vector<size_t> sectionHeaders(const std::string& bytes) {
    std::vector<size_t> headers;
    const size_t count = static_cast<uint8_t>(bytes[48]) | static_cast<uint8_t>(bytes[49]) << 8;
    for (size_t i = 0; i < count; ++i) {
        headers.push_back(u32(bytes, 32) + i * 40);
    }
    return headers;
}

constexpr uint32_t kExecutable = 4;

// Each kind of evidence on the programs that show it: a stripped C++ program's virtual functions are found through
// its virtual tables, its main through the call in the start-up code; what no call names follows a return.
TEST(FunctionDiscovery, FindsTheFunctionsOfStrippedProgramsByWhatShowsThem) {
    struct Case {
        const char* program;
        const char* symbol;
        FunctionEvidence evidence;
    };
    const Case cases[] = {
        {"shapes_r5900", "_start", FunctionEvidence::Entry},
        {"shapes_r5900", "main", FunctionEvidence::Call},
        {"shapes_r5900", "out_str", FunctionEvidence::Call},
        {"shapes_r5900", "_ZNK12_GLOBAL__N_14Rect4areaEv", FunctionEvidence::DataPointer},
        {"shapes_r5900", "_ZN12_GLOBAL__N_16CircleD0Ev", FunctionEvidence::DataPointer},
        {"shapes_mips2", "sys_read", FunctionEvidence::AfterReturn},
        // After the call of sys_exit, which never returns.
        {"shapes_mips2", "memcpy", FunctionEvidence::AfterReturn},
        {"tails_mips2", "plus_one", FunctionEvidence::Call},
        {"discovery_mips2", "tail_only", FunctionEvidence::TailJump},
        {"discovery_mips2", "doubled", FunctionEvidence::CodeAddress},
        {"discovery_mips2", "called_by_register", FunctionEvidence::Call},
        {"discovery_mips2", "negated", FunctionEvidence::DataPointer},
        // After a call of a function that only ends through a call of sys_exit.
        {"discovery_mips2", "after_give_up", FunctionEvidence::DataPointer},
        {"args_mips2", "args_start", FunctionEvidence::Entry},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.program) + " " + test.symbol);
        const uint32_t address = functionSymbols(std::string(test.program) + ".elf").at(test.symbol);
        const auto found = eerecompile::discoverFunctions(load(std::string(test.program) + "_stripped.elf"), {});
        const FoundFunction* function = foundAt(found, address);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(eerecompile::evidenceName(function->evidence), eerecompile::evidenceName(test.evidence));
        EXPECT_EQ(function->name, "function_" + hex(address));
    }
}

// The found functions cover the code from the first start without a gap or an overlap, so a start discovery missed
// lies inside a function, where entering it stops the program at an address without an entry; a shared tail that
// a jump from another function reaches stays inside its function, and a switch's cases stay in theirs.
TEST(FunctionDiscovery, FunctionsCoverTheCodeAndKeepSharedTailsAndCasesInside) {
    for (const char* program : {"tails_mips2", "switch_r5900", "interp_mips2", "shapes_r5900", "unforeseen_mips2"}) {
        SCOPED_TRACE(program);
        const auto symbols = functionSymbols(std::string(program) + ".elf");
        std::map<uint32_t, std::string> byAddress;
        for (const auto& [name, address] : symbols) {
            byAddress.emplace(address, name);
        }
        const auto found = eerecompile::discoverFunctions(load(std::string(program) + "_stripped.elf"), {});
        ASSERT_FALSE(found.empty());
        for (size_t i = 0; i + 1 < found.size(); ++i) {
            EXPECT_EQ(found[i].start + found[i].size, found[i + 1].start) << std::hex << found[i].start;
        }
        for (const FoundFunction& function : found) {
            EXPECT_TRUE(byAddress.contains(function.start)) << "false start 0x" << std::hex << function.start;
        }
    }
}

// A switch whose table no reading of the code resolves: its cases that follow a jump are taken for function starts,
// and the jump may land on any word of what the switch's function was, so every word of the parts cut off it is an
// entry (the part that holds the jump has its every word as an entry anyway).
TEST(FunctionDiscovery, PartsCutOffAnUnresolvedJumpHaveAnEntryAtEveryWord) {
    uint32_t start = 0;
    uint32_t end = 0;
    const eerecompile::ElfImage linked = load("discovery_mips2.elf");
    for (const auto& symbol : linked.symbols()) {
        if (symbol.name == "pick_through_pointer") {
            start = symbol.address;
            end = symbol.address + symbol.size;
        }
    }
    ASSERT_NE(start, end);
    const auto found = eerecompile::discoverFunctions(load("discovery_mips2_stripped.elf"), {});
    size_t parts = 0;
    for (const FoundFunction& function : found) {
        if (function.start < end) {
            parts += function.start >= start;
            EXPECT_EQ(function.entryAtEveryWord, function.start > start) << std::hex << function.start;
        }
    }
    EXPECT_GT(parts, 1u);
}

// With the global symbols only, those keep their names and sizes and the static functions are found.
TEST(FunctionDiscovery, KeepsTheSymbolsOfAPartlyStrippedProgramAndFindsTheRest) {
    const auto symbols = functionSymbols("shapes_r5900.elf");
    const auto found = eerecompile::discoverFunctions(load("shapes_r5900_partly.elf"), {});
    const FoundFunction* main = foundAt(found, symbols.at("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name, "main");
    EXPECT_EQ(main->evidence, FunctionEvidence::Symbol);
    const FoundFunction* area = foundAt(found, symbols.at("_ZNK12_GLOBAL__N_16Circle4areaEv"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->evidence, FunctionEvidence::DataPointer);
}

// A file stripped of its section table too is read by its segments: the code segment holds the read-only data, whose
// virtual tables still show the functions they name.
TEST(FunctionDiscovery, FindsTheFunctionsOfAProgramWithoutSectionTable) {
    std::string bytes = readText(kBinaryDir / "shapes_r5900_stripped.elf");
    bytes.replace(32, 4, 4, '\0');  // e_shoff
    bytes.replace(46, 6, 6, '\0');  // e_shentsize, e_shnum, e_shstrndx
    const auto image = eerecompile::ElfImage::load(writeText("shapes_without_sections.elf", bytes));
    ASSERT_FALSE(image.sections().empty());
    EXPECT_EQ(image.sections().front().name, "segment 2");
    const auto found = eerecompile::discoverFunctions(image, {});
    for (const auto& [name, address] : functionSymbols("shapes_r5900.elf")) {
        EXPECT_NE(foundAt(found, address), nullptr) << name;
    }
    EXPECT_EQ(foundAt(found, functionSymbols("shapes_r5900.elf").at("_ZNK12_GLOBAL__N_14Rect4areaEv"))->evidence,
              FunctionEvidence::DataPointer);
}


// A branch as the last word of the code, whose delay slot would lie past it, is left out of the last function: the
// program still translates.
TEST(FunctionDiscovery, LeavesOutABranchAtTheEndOfTheCode) {
    std::string bytes = readText(kBinaryDir / "calls_mips2_stripped.elf");
    uint32_t textEnd = 0;
    for (size_t header : sectionHeaders(bytes)) {
        if ((u32(bytes, header + 8) & kExecutable) != 0) {
            const uint32_t branchToItself = 0x1000ffff;
            bytes.replace(u32(bytes, header + 16) + u32(bytes, header + 20) - 4, 4,
                          reinterpret_cast<const char*>(&branchToItself), 4);
            textEnd = u32(bytes, header + 12) + u32(bytes, header + 20);
        }
    }
    const auto image = eerecompile::ElfImage::load(writeText("branch_at_end.elf", bytes));
    const auto found = eerecompile::discoverFunctions(image, {});
    EXPECT_EQ(found.back().start + found.back().size, textEnd - 4);
    for (const auto mode : {eegen::EmissionMode::Fast, eegen::EmissionMode::Exact}) {
        eerecompile::RecompileOptions options;
        options.mode = mode;
        EXPECT_NO_THROW(eerecompile::recompileProgram(image, options));
    }
}

// A function's words come from the one section that holds its start: code sections that overlap are refused.
TEST(FunctionDiscovery, RefusesCodeSectionsThatOverlap) {
    std::string bytes = readText(kBinaryDir / "calls_mips2_stripped.elf");
    const auto u32 = [&](size_t at) { return ::u32(bytes, at); };
    std::optional<uint32_t> text;
    for (size_t header : sectionHeaders(bytes)) {
        const uint32_t flags = u32(header + 8);
        if ((flags & kExecutable) != 0) {
            text = u32(header + 12);  // the code section's address
        } else if (text && (flags & 2) != 0) {
            const uint32_t executable = flags | kExecutable;
            const uint32_t inside = *text + 8;
            bytes.replace(header + 8, 4, reinterpret_cast<const char*>(&executable), 4);
            bytes.replace(header + 12, 4, reinterpret_cast<const char*>(&inside), 4);
            break;
        }
    }
    const fs::path copy = writeText("overlapping.elf", bytes);
    try {
        eerecompile::discoverFunctions(eerecompile::ElfImage::load(copy), {});
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The ELF file has code sections that overlap.");
    }
}

TEST(FunctionList, ParsesAddressesSizesNamesAndComments) {
    struct Case {
        const char* text;
        std::vector<ListedFunction> functions;
    };
    const Case cases[] = {
        {"0x400120 0x34 main\n", {{0x400120, 0x34, "main"}}},
        {"400120 main", {{0x400120, 0, "main"}}},
        {"400120 52\n", {{0x400120, 52, ""}}},
        {"  0X400120\t0X10  _helper2 # the helper\r\n", {{0x400120, 0x10, "_helper2"}}},
        {"0x400120 give_up.constprop.0\n0x400130 $local\n", {{0x400120, 0, "give_up.constprop.0"}, {0x400130, 0, "$local"}}},
        {"# a list\n\n   \n0x400120 # named by its symbol\n0x400200 x\n", {{0x400120, 0, ""}, {0x400200, 0, "x"}}},
        {"", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const auto functions = eerecompile::parseFunctionList(test.text, "list");
        ASSERT_EQ(functions.size(), test.functions.size());
        for (size_t i = 0; i < functions.size(); ++i) {
            EXPECT_EQ(functions[i].address, test.functions[i].address);
            EXPECT_EQ(functions[i].size, test.functions[i].size);
            EXPECT_EQ(functions[i].name, test.functions[i].name);
        }
    }
}

TEST(FunctionList, NamesTheLineOfAMalformedEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"main 0x400120\n", "list:1: \"main\" is not a hexadecimal address; a line is ADDRESS [SIZE] [NAME]."},
        {"0x400120\n0x400130 12abc\n", "list:2: \"12abc\" is not a size; a line is ADDRESS [SIZE] [NAME]."},
        {"0x400120 0x10 bad-name\n",
         "list:1: \"bad-name\" is not a name of letters, digits, '_', '.' and '$'; a line is ADDRESS [SIZE] [NAME]."},
        {"0x400120 4 a b\n", "list:1: it has more than three fields; a line is ADDRESS [SIZE] [NAME]."},
        {"0x100000000\n", "list:1: \"0x100000000\" is not a hexadecimal address; a line is ADDRESS [SIZE] [NAME]."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        try {
            eerecompile::parseFunctionList(test.text, "list");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), test.message);
        }
    }
}

// A listed function is added with its name and size over what discovery or a symbol would give.
TEST(FunctionList, AddsAndNamesFunctions) {
    const auto symbols = functionSymbols("intedge_mips2.elf");
    const uint32_t main = symbols.at("main");
    const uint32_t sysRead = symbols.at("sys_read");
    eerecompile::RecompileOptions options;
    options.functionList = {{main, 0, "program_main"}, {sysRead, 8, ""}};
    const auto files = eerecompile::recompileProgram(load("intedge_mips2_stripped.elf"), options);
    const std::string& source = files[0].text;
    const std::string& declarations = files[1].text;
    EXPECT_NE(declarations.find("void program_main(uint8_t*, R5900Context*, PS2Runtime*);\n"), std::string::npos);
    EXPECT_NE(source.find("// Function: function_" + hex(sysRead) + "\n// Address: 0x" + hex(sysRead) + " - 0x" +
                          hex(sysRead + 8) + "\n"),
              std::string::npos);
    const auto found = eerecompile::discoverFunctions(load("intedge_mips2_stripped.elf"), options.functionList);
    EXPECT_EQ(foundAt(found, sysRead + 8)->evidence, FunctionEvidence::AfterFunction);

    const auto named = eerecompile::discoverFunctions(load("intedge_mips2.elf"), {{main, 0, "renamed"}});
    EXPECT_EQ(foundAt(named, main)->name, "renamed");
    EXPECT_EQ(foundAt(named, main)->evidence, FunctionEvidence::Symbol);
}

TEST(FunctionList, RefusesFunctionsOutsideTheCode) {
    const auto symbols = functionSymbols("intedge_mips2.elf");
    const uint32_t main = symbols.at("main");
    struct Case {
        ListedFunction function;
        std::string message;
    };
    const Case cases[] = {
        {{0x10, 0, ""}, "The function list names 0x10, which is not an instruction of the program's code."},
        {{main + 2, 0, ""}, "The function list names 0x" + hex(main + 2) +
                                ", which is not an instruction of the program's code."},
        {{main, 6, "odd"}, "Function odd at 0x" + hex(main) + " is not made of whole instructions."},
        // sys_read ends with its return and the return's delay slot.
        {{symbols.at("sys_read") + 0x14, 0, ""}, "The function list names 0x" + hex(symbols.at("sys_read") + 0x14) +
                                                     ", the delay slot of the jump or branch before it."},
        {{main, 0x1000000, "huge"}, "Function huge at 0x" + hex(main) + " runs past the end of section .text."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        try {
            eerecompile::discoverFunctions(load("intedge_mips2_stripped.elf"), {test.function});
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), test.message);
        }
    }
}

// The lines of a listing without their comments: the functions' starts, sizes and names.
std::string extents(const std::string& listing) {
    std::string text;
    for (size_t at = 0; at < listing.size();) {
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        text += line.substr(0, line.find(" # ")) + "\n";
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return text;
}

// A symbol's name may hold any byte, a terminal's escape among them: the listing shows what a list cannot hold as '_'.
TEST(FunctionList, ListsOddNamesAsTheListReadsThem) {
    std::string bytes = readText(kBinaryDir / "intedge_mips2.elf");
    const size_t main = bytes.find(std::string("\0main\0", 6));
    ASSERT_NE(main, std::string::npos);
    bytes.replace(main + 1, 4, "\x1b[m\n");
    const auto image = eerecompile::ElfImage::load(writeText("odd_names.elf", bytes));
    const std::string listed = eerecompile::functionListText(eerecompile::discoverFunctions(image, {}));
    EXPECT_NE(listed.find(" __m_ # symbol\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find('\x1b'), std::string::npos);
    EXPECT_NO_THROW(eerecompile::parseFunctionList(listed, "listing"));
}

// --list-functions prints the functions as a function list; given back with --functions, it names the same ones.
TEST(FunctionList, ListsTheFunctionsFoundInAFormItReadsBack) {
    const std::string elf = "'" + (kBinaryDir / "shapes_mips2_stripped.elf").string() + "'";
    int status = -1;
    const std::string listed = tool("--list-functions " + elf, status);
    EXPECT_EQ(status, 0) << listed;
    for (const char* evidence : {" # entry\n", " # call\n", " # data pointer\n", " # after return\n"}) {
        EXPECT_NE(listed.find(evidence), std::string::npos) << evidence;
    }
    // The first function named by a list that gives its start and size, and the rest as before.
    const std::string firstLine = listed.substr(0, listed.find('\n') + 1);
    const std::string renamed = firstLine.substr(0, firstLine.find(" function_")) + " first_function\n";
    const fs::path list = writeText("functions.txt", renamed);
    const std::string again = tool("--functions '" + list.string() + "' --list-functions " + elf, status);
    EXPECT_EQ(status, 0) << again;
    const std::string before = extents(listed);
    EXPECT_EQ(extents(again), renamed + before.substr(before.find('\n') + 1));
    EXPECT_NE(tool("--functions '" + writeText("bad.txt", "zz\n").string() + "' --list-functions " + elf, status)
                  .find("bad.txt:1: \"zz\" is not a hexadecimal address"),
              std::string::npos);
    EXPECT_EQ(status, 1);
    tool("--functions", status);
    EXPECT_EQ(status, 2);
    tool("--functions '" + list.string() + "' " + elf, status);
    EXPECT_EQ(status, 2);  // no output folder and nothing to list
}

}  // namespace
