// Decodes every function symbol, emits each function through the code generator and assembles the output set.
#include "eerecompile/program_recompiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"

namespace eerecompile {
namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

const ElfSection* codeSectionHolding(const ElfImage& image, uint32_t address) {
    for (const ElfSection& section : image.sections()) {
        if (section.allocated && section.executable && section.hasBytes && address >= section.address &&
            address - section.address < section.size) {
            return &section;
        }
    }
    return nullptr;
}

// The function symbols that lie in code, one per start address (the first symbol at an address wins).
std::vector<ElfSymbol> functionSymbols(const ElfImage& image) {
    std::vector<ElfSymbol> functions;
    std::unordered_map<uint32_t, bool> seen;
    for (const ElfSymbol& symbol : image.symbols()) {
        if (!symbol.isFunction || symbol.size == 0 || seen[symbol.address]) {
            continue;
        }
        const ElfSection* section = codeSectionHolding(image, symbol.address);
        if (section == nullptr) {
            continue;
        }
        if (symbol.address % 4 != 0 || symbol.size % 4 != 0) {
            fail(fmt::format("Function {} at 0x{:x} is not made of whole instructions.", symbol.name, symbol.address));
        }
        if (uint64_t{symbol.address} + symbol.size > uint64_t{section->address} + section->size) {
            fail(fmt::format("Function {} at 0x{:x} runs past the end of section {}.", symbol.name, symbol.address,
                             section->name));
        }
        seen[symbol.address] = true;
        functions.push_back(symbol);
    }
    if (functions.empty()) {
        fail("The ELF file has no function symbols.");
    }
    std::sort(functions.begin(), functions.end(),
              [](const ElfSymbol& a, const ElfSymbol& b) { return a.address < b.address; });
    return functions;
}

std::vector<eegen::Section> generatorSections(const ElfImage& image) {
    std::vector<eegen::Section> sections;
    for (const ElfSection& section : image.sections()) {
        if (!section.allocated) {
            continue;
        }
        eegen::Section entry;
        entry.name = section.name;
        entry.address = section.address;
        entry.size = section.size;
        entry.isCode = section.executable;
        entry.data = image.sectionData(section);
        sections.push_back(entry);
    }
    return sections;
}

std::vector<eegen::Symbol> generatorSymbols(const ElfImage& image) {
    std::vector<eegen::Symbol> symbols;
    for (const ElfSymbol& symbol : image.symbols()) {
        eegen::Symbol entry;
        entry.name = symbol.name;
        entry.address = symbol.address;
        entry.size = symbol.size;
        entry.isFunction = symbol.isFunction;
        symbols.push_back(entry);
    }
    return symbols;
}

eegen::Function decodeFunction(const ElfImage& image, const ElfSymbol& symbol, bool withText) {
    const eegen::R5900Decoder decoder;
    const ElfSection* section = codeSectionHolding(image, symbol.address);
    const uint8_t* bytes = image.sectionData(*section) + (symbol.address - section->address);
    eegen::Function function;
    function.name = symbol.name;
    function.start = symbol.address;
    function.end = symbol.address + symbol.size;
    function.isRecompiled = true;
    function.instructions.reserve(symbol.size / 4);
    for (uint32_t offset = 0; offset < symbol.size; offset += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        function.instructions.push_back(decoder.decodeInstruction(symbol.address + offset, word, withText));
    }
    return function;
}

// Local symbols of different files may share a name; every emitted function needs its own C++ name.
std::unordered_map<uint32_t, std::string> uniqueNames(const eegen::CodeGenerator& generator,
                                                      const std::vector<eegen::Function>& functions) {
    std::map<std::string, int> uses;
    for (const eegen::Function& function : functions) {
        ++uses[generator.getFunctionName(function.start)];
    }
    std::unordered_map<uint32_t, std::string> renamed;
    for (const eegen::Function& function : functions) {
        const std::string name = generator.getFunctionName(function.start);
        if (uses[name] > 1) {
            renamed[function.start] = fmt::format("{}_{:x}", name, function.start);
        }
    }
    return renamed;
}

std::string declarationsHeader(const eegen::CodeGenerator& generator, const std::vector<eegen::Function>& functions,
                               eegen::EmissionMode mode) {
    std::string text =
        "// Declarations of every recompiled guest function and of their registration.\n#pragma once\n\n"
        "#include \"ps2_runtime_macros.h\"\n#include \"ps2_runtime.h\"\n";
    if (mode == eegen::EmissionMode::Fast) {
        text += "#include \"ps2_gpr_locals.h\"\n";
    }
    text += "\n";
    for (const eegen::Function& function : functions) {
        fmt::format_to(std::back_inserter(text), "void {}(uint8_t*, R5900Context*, PS2Runtime*);\n",
                       generator.getFunctionName(function.start));
    }
    text += "\nvoid registerAllFunctions(PS2Runtime& runtime);\n";
    return text;
}

// Spreads the functions over the source files in address order, by instruction count.
std::vector<OutputFile> functionSources(const eegen::CodeGenerator& generator,
                                        const std::vector<eegen::Function>& functions, unsigned fileCount) {
    size_t total = 0;
    for (const eegen::Function& function : functions) {
        total += function.instructions.size();
    }
    std::vector<OutputFile> files(fileCount);
    for (unsigned i = 0; i < fileCount; ++i) {
        files[i].name = functionSourceName(i);
        files[i].text = fmt::format("// Guest functions recompiled to C++, part {} of {}.\n#include \"{}\"\n\n", i + 1,
                                    fileCount, kDeclarationsHeader);
    }
    // A file's text is reserved for its share of the instructions, so appending functions never regrows it.
    constexpr size_t kReservedBytesPerInstruction = 128;
    for (OutputFile& file : files) {
        file.text.reserve(total / fileCount * kReservedBytesPerInstruction);
    }
    size_t done = 0;
    for (const eegen::Function& function : functions) {
        const auto index = static_cast<unsigned>(std::min<size_t>(done * fileCount / std::max<size_t>(total, 1),
                                                                  fileCount - 1));
        files[index].text += generator.generateFunction(function, function.instructions, false);
        files[index].text += '\n';
        done += function.instructions.size();
    }
    return files;
}

}  // namespace

std::string functionSourceName(unsigned index) { return fmt::format("ee_functions_{}.cpp", index); }

std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options) {
    if (options.sourceFiles == 0) {
        fail("The number of source files must be at least 1.");
    }
    const std::vector<ElfSymbol> symbols = functionSymbols(image);
    const std::vector<eegen::Section> sections = generatorSections(image);
    eegen::CodeGenerator generator(generatorSymbols(image), sections);
    generator.setEmitInstructionComments(options.instructionComments);
    generator.setEmissionMode(options.mode);

    std::vector<eegen::Function> functions;
    functions.reserve(symbols.size());
    for (const ElfSymbol& symbol : symbols) {
        functions.push_back(decodeFunction(image, symbol, options.instructionComments));
    }
    generator.setRenamedFunctions(uniqueNames(generator, functions));
    eegen::BootstrapInfo bootstrap;
    bootstrap.valid = true;
    bootstrap.entry = image.entry();
    generator.setBootstrapInfo(bootstrap);

    std::vector<OutputFile> files = functionSources(generator, functions, options.sourceFiles);
    files.push_back({kDeclarationsHeader, declarationsHeader(generator, functions, options.mode)});
    files.push_back({kRegistrationSource, fmt::format("#include \"{}\"\n", kDeclarationsHeader) +
                                              generator.generateFunctionRegistration(functions, {})});
    return files;
}

void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files) {
    namespace fs = std::filesystem;
    const fs::path staging = folder.string() + ".staging";
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    fs::create_directories(staging);
    for (const OutputFile& file : files) {
        std::ofstream out(staging / file.name, std::ios::binary);
        out << file.text;
        if (!out.flush()) {
            fs::remove_all(staging, ignored);
            fail("Cannot write " + (staging / file.name).string() + ".");
        }
    }
    fs::remove_all(folder, ignored);
    fs::rename(staging, folder);
}

}  // namespace eerecompile
