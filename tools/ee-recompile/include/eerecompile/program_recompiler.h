// Whole-program recompilation: every function symbol of an ELF executable to C++ sources and a registration file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "eerecompile/elf_image.h"

namespace eerecompile {

struct RecompileOptions {
    unsigned sourceFiles = 1;                              // the functions are spread over this many .cpp files
    eegen::EmissionMode mode = eegen::EmissionMode::Fast;  // see eegen::EmissionMode
    bool instructionComments = false;  // one comment line with the disassembly per guest instruction
};

struct OutputFile {
    std::string name;  // file name inside the output folder
    std::string text;
};

inline constexpr const char* kDeclarationsHeader = "ee_functions.h";
inline constexpr const char* kRegistrationSource = "ee_registration.cpp";
// The name of the index-th function source ("ee_functions_0.cpp", ...).
std::string functionSourceName(unsigned index);

// Builds the whole output set in memory; throws std::runtime_error with a one-sentence message when the program
// cannot be translated (no function symbols, a function that leaves its section, a generator failure).
std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options);

// Writes the set into a staging folder beside `folder` and swaps it into place, so a failure leaves no partial set.
void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files);

}  // namespace eerecompile
