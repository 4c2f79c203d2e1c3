// Decodes every function symbol, emits each function through the code generator and assembles the output set.
#include "eerecompile/program_recompiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <unordered_map>

#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"
#include "mips/facts.h"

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

// Calls visit(address, word) for each word of the function, in address order.
template <typename Visit>
void forEachWord(const ElfImage& image, const eegen::Function& function, Visit visit) {
    const ElfSection* section = codeSectionHolding(image, function.start);
    const uint8_t* bytes = image.sectionData(*section) + (function.start - section->address);
    for (uint32_t offset = 0; offset < function.end - function.start; offset += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        visit(function.start + offset, word);
    }
}

// Replaces the contents of `instructions` with the decoded words of the function.
void decodeFunction(const ElfImage& image, const eegen::Function& function, bool withText,
                    std::vector<eegen::Instruction>& instructions) {
    const eegen::R5900Decoder decoder;
    instructions.clear();
    forEachWord(image, function, [&](uint32_t address, uint32_t word) {
        instructions.push_back(decoder.decodeInstruction(address, word, withText));
    });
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

// MIPS I and II code keeps every register the sign extension of its low word, so the fast mode's locals can be 32
// bits wide. The header names the instruction set; code assembled for a 64-bit one inside such a file (".set
// mips3") keeps them 64 bits wide.
bool registersHold32Bits(const ElfImage& image, const std::vector<eegen::Function>& functions) {
    if (!image.declaresMipsIOrII()) {
        return false;
    }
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

// What the statements of a source need of the runtime's headers beyond the scalar names: the standard library's math,
// and the 128-bit values and vector units that need the intrinsics.
struct SourceNeeds {
    bool standardMath = false;
    bool vectorUnits = false;

    SourceNeeds& operator|=(const SourceNeeds& other) {
        standardMath = standardMath || other.standardMath;
        vectorUnits = vectorUnits || other.vectorUnits;
        return *this;
    }
};

SourceNeeds needsOf(const std::vector<eegen::Instruction>& instructions) {
    SourceNeeds needs;
    for (const eegen::Instruction& instruction : instructions) {
        const orvane::mips::Facts& facts = orvane::mips::factsOf(instruction.raw);
        needs |= {facts.hasNeed(orvane::mips::kStandardMath), facts.hasNeed(orvane::mips::kVectors)};
    }
    return needs;
}

// A source includes the runtime's macros (in the fast mode with the register locals over them) and then the
// declarations. The registration includes the declarations alone: compiling the macro headers is most of a small
// file's cost, and a source spares the runtime the standard headers its statements do not need.
std::string sourceHeading(unsigned index, size_t sources, std::string_view locals, const SourceNeeds& needs) {
    return fmt::format("// Guest functions recompiled to C++, part {} of {}.\n{}{}#include \"ps2_runtime_macros.h\"\n{}"
                       "#include \"{}\"\n\n",
                       index + 1, sources, needs.standardMath ? "" : "#define PS2_RUNTIME_WITHOUT_CMATH 1\n",
                       needs.vectorUnits ? "" : "#define PS2_RUNTIME_WITHOUT_VECTORS 1\n", locals,
                       kDeclarationsHeader);
}

size_t instructionCount(const eegen::Function& function) { return (function.end - function.start) / 4; }

// Fills the function sources from one buffer and hands each to the sink as soon as it is complete, so the memory
// stays that of one source however large the program.
class SourceAssembler {
public:
    SourceAssembler(OutputSink& sink, const RecompileOptions& options, std::string_view locals, size_t functions,
                    size_t instructions)
        : sink_(sink), locals_(locals), earlier_(sink.earlierSources()), maxBytes_(options.maxFileBytes),
          groups_(options.sourceFiles), functions_(functions), instructions_(instructions) {
        // Room for a source and the function that carries it past the cap, taken once: a buffer that regrows
        // touches fresh pages at every step. Only what is written is ever touched, so a large cap costs nothing.
        constexpr size_t kLargestReserve = size_t{64} << 20;
        body_.reserve(std::min(maxBytes_ + maxBytes_ / 2, kLargestReserve));
    }

    fmt::memory_buffer& body() { return body_; }
    unsigned sources() const { return static_cast<unsigned>(sourceNeeds_.size()); }
    size_t instructionsAppended() const { return done_; }

    // After a function of `instructions` was appended to a body that held `before` bytes: a body carried past the
    // size cap goes to the sink without it, unless the function is alone. `needs`: what its statements need.
    void functionAppended(size_t before, size_t instructions, const SourceNeeds& needs) {
        done_ += instructions;
        if (before != 0 && body_.size() > maxBytes_) {
            add(before);
        }
        bodyNeeds_ |= needs;
    }

    void finishGroup() { add(body_.size()); }

    // The final heading of each source added.
    std::vector<std::string> headings() const {
        std::vector<std::string> headings;
        headings.reserve(sources());
        for (unsigned index = 0; index < sources(); ++index) {
            headings.push_back(sourceHeading(index, sources(), locals_, sourceNeeds_[index]));
        }
        return headings;
    }

private:
    void add(size_t length) {
        sink_.addSource(sourceHeading(sources(), expectedSources(), locals_, bodyNeeds_),
                        std::string_view(body_.data(), length));
        sourceNeeds_.push_back(bodyNeeds_);
        bodyNeeds_ = {};
        added_ += length;
        // What follows the added part, the function that did not fit, starts the next body.
        std::memmove(body_.data(), body_.data() + length, body_.size() - length);
        body_.resize(body_.size() - length);
    }

    // The sources the whole program will need: as many as the earlier output set had while that is still possible,
    // else at the rate of text per instruction so far, never more than one per function and group. The heading
    // written with it is final when the guess is right, and costs a rewrite of the heading when it is not.
    size_t expectedSources() const {
        if (earlier_ > sources()) {
            return earlier_;
        }
        const double bytes = static_cast<double>(added_ + body_.size()) * static_cast<double>(instructions_) /
                             static_cast<double>(std::max<size_t>(done_, 1));
        const auto bySize = static_cast<size_t>(bytes / static_cast<double>(maxBytes_)) + groups_;
        return std::max<size_t>(std::min(bySize, functions_ + groups_), sources() + 1);
    }

    OutputSink& sink_;
    std::string_view locals_;
    unsigned earlier_;
    size_t maxBytes_;
    unsigned groups_;
    size_t functions_;
    size_t instructions_;  // of the whole program
    fmt::memory_buffer body_;
    std::vector<SourceNeeds> sourceNeeds_;  // by source added
    SourceNeeds bodyNeeds_;                 // of the functions in the body before the last appended
    size_t done_ = 0;   // instructions appended
    size_t added_ = 0;  // bytes of the sources added
};

// Spreads the functions over the source files in address order: first by instruction count over
// options.sourceFiles groups (a group may stay empty), then within a group a new file starts wherever the next
// function would carry the current one past options.maxFileBytes. Gives the sink their final headings; returns the
// number of sources.
unsigned addFunctionSources(const ElfImage& image, const eegen::CodeGenerator& generator,
                            const std::vector<eegen::Function>& functions, const RecompileOptions& options,
                            std::string_view locals, OutputSink& sink) {
    size_t total = 0;
    for (const eegen::Function& function : functions) {
        total += instructionCount(function);
    }
    SourceAssembler sources(sink, options, locals, functions.size(), total);
    std::vector<eegen::Instruction> instructions;
    const unsigned groups = options.sourceFiles;
    unsigned group = 0;
    for (const eegen::Function& function : functions) {
        const size_t done = sources.instructionsAppended();
        const auto functionGroup =
            static_cast<unsigned>(std::min<size_t>(done * groups / std::max<size_t>(total, 1), groups - 1));
        for (; group < functionGroup; ++group) {
            sources.finishGroup();
        }
        const size_t before = sources.body().size();
        decodeFunction(image, function, options.instructionComments, instructions);
        generator.appendFunction(sources.body(), function, instructions, false);
        sources.body().push_back('\n');
        sources.functionAppended(before, instructionCount(function), needsOf(instructions));
    }
    for (; group < groups; ++group) {
        sources.finishGroup();
    }
    sink.finishSources(sources.headings());
    return sources.sources();
}

// The first line of the CMake project, by which an earlier output set is known.
constexpr std::string_view kProjectHeading =
    "# Written by ee-recompile: builds the recompiled program with a runtime.\n";

// A CMake project that builds the output set into one program with the runtime named by EE_RUNTIME.
std::string cmakeProject(unsigned sources) {
    std::string text(kProjectHeading);
    text += R"(#
#   cmake -S <this folder> -B <build folder> -G Ninja -DEE_RUNTIME=<runtime.cmake>
#   cmake --build <build folder>
#
# EE_RUNTIME names a CMake file that defines the target ee_runtime: the runtime's headers (ps2_runtime.h and
# ps2_runtime_macros.h), the options the emitted code is compiled with, and the libraries that provide main().
# A project that adds this folder with add_subdirectory() may define ee_runtime itself instead. EE_PROGRAM_NAME
# names the program (default ee_program).
#
# Each source file compiles on its own and none grows past ee-recompile's --max-file-bytes, so the build spreads
# over every core with Ninja, caches with -DCMAKE_CXX_COMPILER_LAUNCHER=ccache, and spreads over machines with
# -DCMAKE_CXX_COMPILER_LAUNCHER=distcc (or icecc).
cmake_minimum_required(VERSION 3.16)
project(ee_program LANGUAGES CXX)

if(NOT TARGET ee_runtime)
  if(NOT EE_RUNTIME)
    message(FATAL_ERROR "Set EE_RUNTIME to the CMake file that defines the target ee_runtime.")
  endif()
  include(${EE_RUNTIME})
endif()
if(NOT EE_PROGRAM_NAME)
  set(EE_PROGRAM_NAME ee_program)
endif()

add_executable(${EE_PROGRAM_NAME}
)";
    fmt::format_to(std::back_inserter(text), "  {}\n", kRegistrationSource);
    for (unsigned index = 0; index < sources; ++index) {
        fmt::format_to(std::back_inserter(text), "  {}\n", functionSourceName(index));
    }
    text += R"()
target_include_directories(${EE_PROGRAM_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(${EE_PROGRAM_NAME} PRIVATE ee_runtime)
)";
    return text;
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
    generator.setResumeEntryTargets(crossFunctionEntries(image, functions));

    const std::string_view locals = registerLocals(options.mode, registersHold32Bits(image, functions));
    const unsigned sources = addFunctionSources(image, generator, functions, options, locals, sink);
    sink.addFile(kDeclarationsHeader, declarationsHeader(generator, functions));
    sink.addFile(kRegistrationSource, fmt::format("#include \"{}\"\n", kDeclarationsHeader) +
                                          generator.generateFunctionRegistration(functions, {}));
    sink.addFile(kCMakeProject, cmakeProject(sources));
}

namespace {

// Keeps the output set as a list of files.
class OutputList final : public OutputSink {
public:
    void addSource(std::string_view heading, std::string_view body) override {
        files.push_back({functionSourceName(static_cast<unsigned>(files.size())), std::string(heading)});
        files.back().text += body;
        headingSizes_.push_back(heading.size());
    }
    void finishSources(const std::vector<std::string>& headings) override {
        for (size_t index = 0; index < headings.size(); ++index) {
            files[index].text.replace(0, headingSizes_[index], headings[index]);
        }
    }
    void addFile(const std::string& name, std::string_view text) override { files.push_back({name, std::string(text)}); }

    std::vector<OutputFile> files;

private:
    std::vector<size_t> headingSizes_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File openFile(const std::filesystem::path& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), &std::fclose);
}

// Writes the parts one after the other over the start of the file, which `mode` opens.
void writeFile(const std::filesystem::path& path, const char* mode, std::initializer_list<std::string_view> parts) {
    File file = openFile(path, mode);
    bool written = file != nullptr;
    for (std::string_view part : parts) {
        written = written && std::fwrite(part.data(), 1, part.size(), file.get()) == part.size();
    }
    if (!written || std::fclose(file.release()) != 0) {
        fail("Cannot write " + path.string() + ".");
    }
}

// Replaces text with the file at path from byte `from` on.
void readFile(const std::filesystem::path& path, size_t from, std::string& text) {
    File file = openFile(path, "rb");
    const size_t size = std::filesystem::file_size(path) - from;
    text.resize(size);
    if (!file || std::fseek(file.get(), static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(text.data(), 1, size, file.get()) != size) {
        fail("Cannot read " + path.string() + ".");
    }
}

// Files are compared in pieces of this size.
constexpr size_t kPieceBytes = size_t{1} << 16;

// True when the file at path holds exactly the parts one after the other; compares piece by piece through `piece`.
bool holds(const std::filesystem::path& path, std::initializer_list<std::string_view> parts, std::string& piece) {
    size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::error_code error;
    if (std::filesystem::file_size(path, error) != size || error) {
        return false;
    }
    File file = openFile(path, "rb");
    piece.resize(kPieceBytes);
    for (std::string_view part : parts) {
        for (size_t at = 0; file && at < part.size(); at += kPieceBytes) {
            const size_t length = std::min(kPieceBytes, part.size() - at);
            if (std::fread(piece.data(), 1, length, file.get()) != length ||
                std::memcmp(piece.data(), part.data() + at, length) != 0) {
                return false;
            }
        }
    }
    return file != nullptr;
}

// True when the files at a and b hold the same bytes; compares piece by piece through `text` and `piece`.
bool sameFiles(const std::filesystem::path& a, const std::filesystem::path& b, std::string& text, std::string& piece) {
    std::error_code error;
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error) {
        return false;
    }
    const File fileA = openFile(a, "rb");
    const File fileB = openFile(b, "rb");
    text.resize(kPieceBytes);
    piece.resize(kPieceBytes);
    for (uintmax_t at = 0; fileA && fileB && at < size; at += kPieceBytes) {
        const auto length = static_cast<size_t>(std::min<uintmax_t>(kPieceBytes, size - at));
        if (std::fread(text.data(), 1, length, fileA.get()) != length ||
            std::fread(piece.data(), 1, length, fileB.get()) != length ||
            std::memcmp(text.data(), piece.data(), length) != 0) {
            return false;
        }
    }
    return fileA && fileB;
}

}  // namespace

std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options) {
    OutputList list;
    recompileProgram(image, options, list);
    return std::move(list.files);
}

void checkReplaceable(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) {
        return;
    }
    if (!std::filesystem::is_directory(status)) {
        throw std::runtime_error(folder.string() + " exists and is not a folder.");
    }
    if (std::filesystem::is_empty(folder, error)) {
        return;
    }
    std::string first(kProjectHeading.size(), '\0');
    const File project = openFile(folder / "CMakeLists.txt", "rb");
    if (project == nullptr || std::fread(first.data(), 1, first.size(), project.get()) != first.size() ||
        first != kProjectHeading) {
        throw std::runtime_error(folder.string() +
                                 " holds files that ee-recompile did not write; name a new or empty folder.");
    }
}

OutputFolder::OutputFolder(std::filesystem::path folder)
    : folder_(std::move(folder)), staging_(folder_.string() + ".staging") {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    std::filesystem::create_directories(staging_);
}

OutputFolder::~OutputFolder() {
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove_all(staging_, ignored);
    }
}

void OutputFolder::addSource(std::string_view heading, std::string_view body) {
    const std::string name = functionSourceName(static_cast<unsigned>(writtenHeadings_.size()));
    const bool unchanged = holds(folder_ / name, {heading, body}, piece_);
    if (!unchanged || !reuseEarlier(name)) {
        writeFile(staging_ / name, "wb", {heading, body});
    }
    writtenHeadings_.emplace_back(heading);
    unchanged_.push_back(unchanged);
}

void OutputFolder::finishSources(const std::vector<std::string>& headings) {
    for (unsigned index = 0; index < writtenHeadings_.size(); ++index) {
        const std::string name = functionSourceName(index);
        if (headings[index] != writtenHeadings_[index]) {
            replaceHeading(name, writtenHeadings_[index], headings[index]);
            unchanged_[index] = sameFiles(staging_ / name, folder_ / name, text_, piece_);
        }
        if (unchanged_[index]) {
            keepTimeStamp(name);
        }
    }
}

unsigned OutputFolder::earlierSources() const {
    unsigned sources = 0;
    std::error_code error;
    while (std::filesystem::is_regular_file(folder_ / functionSourceName(sources), error)) {
        ++sources;
    }
    return sources;
}

// A heading of the same length is written over the old one; any other takes a new file. A file reused from the
// earlier set is that set's file too until the commit, so it is replaced, never written over.
void OutputFolder::replaceHeading(const std::string& name, const std::string& written, const std::string& heading) {
    const std::filesystem::path path = staging_ / name;
    if (heading.size() == written.size() && std::filesystem::hard_link_count(path) == 1) {
        writeFile(path, "r+b", {heading});
        return;
    }
    readFile(path, written.size(), text_);
    std::filesystem::remove(path);
    writeFile(path, "wb", {heading, text_});
}

void OutputFolder::addFile(const std::string& name, std::string_view text) {
    const bool unchanged = holds(folder_ / name, {text}, piece_);
    if (unchanged && reuseEarlier(name)) {
        return;
    }
    writeFile(staging_ / name, "wb", {text});
    if (unchanged) {
        keepTimeStamp(name);
    }
}

// An unchanged file of the earlier set joins the staging folder as a second name of the same file: nothing is
// written, its time stamp stays, and the commit frees no pages. Writing the text again was the largest part of the
// system time of a run that changes little. False where the file system cannot link, or for anything but a file.
bool OutputFolder::reuseEarlier(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_ / name, error))) {
        return false;
    }
    std::filesystem::create_hard_link(folder_ / name, staging_ / name, error);
    return !error;
}

// A file that did not change keeps its time stamp, so a build of the folder redoes only what changed.
void OutputFolder::keepTimeStamp(const std::string& name) {
    std::error_code ignored;
    std::filesystem::last_write_time(staging_ / name, std::filesystem::last_write_time(folder_ / name, ignored),
                                     ignored);
}

void OutputFolder::commit() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::rename(staging_, folder_);
    committed_ = true;
}

void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files) {
    OutputFolder output(folder);
    for (const OutputFile& file : files) {
        output.addFile(file.name, file.text);
    }
    output.commit();
}

}  // namespace eerecompile
