// Finds the program's functions and their entries, decides how wide its registers are, and makes the output set.
#include "eerecompile/program_recompiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <unordered_map>

#include "cmake_project.h"
#include "eegen/call_summaries.h"
#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"
#include "mips/facts.h"
#include "program_words.h"
#include "source_files.h"

namespace eerecompile {
namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// The found functions' names first, so they win over other symbols at their addresses, then the ELF's symbols.
std::vector<eegen::Symbol> generatorSymbols(const ElfImage& image, const std::vector<FoundFunction>& functions) {
    std::vector<eegen::Symbol> symbols;
    symbols.reserve(functions.size() + image.symbols().size());
    for (const FoundFunction& function : functions) {
        eegen::Symbol entry;
        entry.name = function.name;
        entry.address = function.start;
        entry.size = function.size;
        entry.isFunction = true;
        symbols.push_back(entry);
    }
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

// A found function as the generator's function record; its words are decoded only when it is emitted.
eegen::Function functionOf(const FoundFunction& found) {
    eegen::Function function;
    function.name = found.name;
    function.start = found.start;
    function.end = found.start + found.size;
    function.isRecompiled = true;
    return function;
}

// Whether a word is a branch or a J/JAL; only those are decoded to find the entries they need.
bool isDirectTransfer(uint32_t word) {
    return (orvane::mips::factsOf(word).transfer & (orvane::mips::kBranch | orvane::mips::kDirectJump)) != 0;
}

// Direct jumps and branches into the middle of another function need an entry there, which the function that holds
// the target cannot see when it is translated alone. Only the words that may be transfers are decoded.
std::unordered_map<uint32_t, std::vector<uint32_t>> crossFunctionEntries(const ElfImage& image,
                                                                       const std::vector<eegen::Function>& functions) {
    const eegen::R5900Decoder decoder;
    std::unordered_map<uint32_t, std::vector<uint32_t>> entries;
    std::vector<eegen::Instruction> transfers;
    for (const eegen::Function& function : functions) {
        transfers.clear();
        forEachWord(image, function, [&](uint32_t address, uint32_t word) {
            if (isDirectTransfer(word)) {
                transfers.push_back(decoder.decodeInstruction(address, word, false));
            }
        });
        eegen::addCrossFunctionTargets(functions, function, transfers, entries);
    }
    return entries;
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

std::string declarationsHeader(const eegen::CodeGenerator& generator, const std::vector<eegen::Function>& functions) {
    std::string text =
        "// Declarations of every recompiled guest function and of their registration.\n#pragma once\n\n"
        "#include \"ps2_runtime.h\"\n\n";
    for (const eegen::Function& function : functions) {
        fmt::format_to(std::back_inserter(text), "void {}(uint8_t*, R5900Context*, PS2Runtime*);\n",
                       generator.getFunctionName(function.start));
    }
    text += "\nvoid registerAllFunctions(PS2Runtime& runtime);\n";
    return text;
}

// Whether a word is an instruction that uses the general registers beyond the sign extension of their low 32 bits:
// the 64-bit operations of MIPS III and the R5900's multimedia and quadword instructions.
bool usesUpperHalves(uint32_t word) { return orvane::mips::factsOf(word).width != 0; }

// Code without those instructions keeps every register the sign extension of its low word (MIPS I and II code,
// and the R5900 code compilers make of C without 64-bit integers in registers, which is most of it), so the fast
// mode's locals can be 32 bits wide. Whatever the header names, one such instruction in any function keeps them 64
// bits wide.
bool registersHold32Bits(const ElfImage& image, const std::vector<eegen::Function>& functions) {
    for (const eegen::Function& function : functions) {
        bool wide = false;
        forEachWord(image, function, [&](uint32_t, uint32_t word) { wide = wide || usesUpperHalves(word); });
        if (wide) {
            return false;
        }
    }
    return true;
}

// What a fast-mode source includes after the runtime's macros: the register locals, 32 bits wide where the
// program's registers are.
std::string_view registerLocals(eegen::EmissionMode mode, bool registers32) {
    if (mode != eegen::EmissionMode::Fast) {
        return "";
    }
    return registers32 ? "#define PS2_GPR_LOCALS_32BIT 1\n#include \"ps2_gpr_locals.h\"\n"
                       : "#include \"ps2_gpr_locals.h\"\n";
}

// Sized functions may overlap, as an entry point inside a larger routine does, but functions that cover the code
// many times over would make the translation grow with the square of the file's size.
void checkOverlap(const ElfImage& image, const std::vector<FoundFunction>& found) {
    constexpr uint64_t kMaxCoverage = 4;
    uint64_t code = 0;
    for (const ElfSection& section : image.sections()) {
        if (section.allocated && section.executable && section.hasBytes) {
            code += section.size;
        }
    }
    uint64_t covered = 0;
    for (const FoundFunction& function : found) {
        covered += function.size;
    }
    if (covered > kMaxCoverage * code) {
        fail("The ELF file's functions overlap too much: together they cover its code more than four times over.");
    }
}

// The entries a whole program needs besides function starts: the targets of jumps and branches from other functions,
// and every word of a function that discovery cut off code whose jump through a register stays unresolved.
std::unordered_map<uint32_t, std::vector<uint32_t>> resumeEntries(const ElfImage& image,
                                                                const std::vector<FoundFunction>& found,
                                                                const std::vector<eegen::Function>& functions) {
    std::unordered_map<uint32_t, std::vector<uint32_t>> entries = crossFunctionEntries(image, functions);
    for (const FoundFunction& function : found) {
        if (function.entryAtEveryWord) {
            std::vector<uint32_t>& words = entries[function.start];
            for (uint32_t offset = 4; offset < function.size; offset += 4) {
                words.push_back(function.start + offset);
            }
        }
    }
    return entries;
}

// What each function does with the registers when called, for the fast mode's calls: every function's words are
// decoded once more, and only their flows are kept.
std::unordered_map<uint32_t, eegen::CallSummary> callSummaries(const ElfImage& image,
                                                               const eegen::CodeGenerator& generator,
                                                               const std::vector<eegen::Function>& functions) {
    std::vector<eegen::FunctionFlow> flows;
    flows.reserve(functions.size());
    std::vector<eegen::Instruction> instructions;
    for (const eegen::Function& function : functions) {
        decodeFunction(image, function, false, instructions);
        flows.push_back(generator.describeFlow(function, instructions));
    }
    return eegen::summarizeCalls(flows);
}

}  // namespace

std::string functionSourceName(unsigned index) { return fmt::format("ee_functions_{}.cpp", index); }

void recompileProgram(const ElfImage& image, const RecompileOptions& options, OutputSink& sink) {
    if (options.sourceFiles == 0) {
        fail("The number of source files must be at least 1.");
    }
    if (options.maxFileBytes == 0) {
        fail("The size of a source file must be at least 1 byte.");
    }
    const std::vector<FoundFunction> found = discoverFunctions(image, options.functionList);
    checkOverlap(image, found);
    const std::vector<eegen::Section> sections = generatorSections(image);
    eegen::CodeGenerator generator(generatorSymbols(image, found), sections);
    generator.setEmitInstructionComments(options.instructionComments);
    generator.setEmissionMode(options.mode);
    generator.setFollowHoistedTableBases(true);
    generator.setStopAtUntranslated(true);
    if (options.pieceInstructions) {
        generator.setPieceInstructions(*options.pieceInstructions);
    }
    generator.setInstructionSet(image.declaresR5900() ? eegen::InstructionSet::R5900
                                                      : eegen::InstructionSet::MipsIToIII);

    std::vector<eegen::Function> functions;
    functions.reserve(found.size());
    for (const FoundFunction& function : found) {
        functions.push_back(functionOf(function));
    }
    generator.setRenamedFunctions(uniqueNames(generator, functions));
    eegen::BootstrapInfo bootstrap;
    bootstrap.valid = true;
    bootstrap.entry = image.entry();
    generator.setBootstrapInfo(bootstrap);
    generator.setResumeEntryTargets(resumeEntries(image, found, functions));
    if (options.mode == eegen::EmissionMode::Fast) {
        generator.setCallSummaries(callSummaries(image, generator, functions));
    }

    const std::string_view locals = registerLocals(options.mode, registersHold32Bits(image, functions));
    const unsigned sources = addFunctionSources(image, generator, functions, options, locals, sink);
    sink.addFile(kDeclarationsHeader, declarationsHeader(generator, functions));
    sink.addFile(kRegistrationSource, fmt::format("#include \"{}\"\n", kDeclarationsHeader) +
                                          generator.generateFunctionRegistration(functions, {}));
    sink.addFile(kCMakeProject, cmakeProject(sources));
}

}  // namespace eerecompile
