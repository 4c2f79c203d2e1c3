// Whole-program recompilation: every function symbol of an ELF executable to C++ sources and a registration file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "eerecompile/elf_image.h"

namespace eerecompile {

// The C++ text one source file may hold before the next function starts a new file. The compiler's memory grows
// with the file, so the cap bounds it; a single function larger than the cap gets a file of its own.
inline constexpr size_t kDefaultMaxFileBytes = size_t{1} << 20;

struct RecompileOptions {
    unsigned sourceFiles = 1;                              // the functions are spread over at least this many .cpp files
    size_t maxFileBytes = kDefaultMaxFileBytes;             // ... and a file that would grow past this is split
    eegen::EmissionMode mode = eegen::EmissionMode::Fast;  // see eegen::EmissionMode
    bool instructionComments = false;  // one comment line with the disassembly per guest instruction
};

struct OutputFile {
    std::string name;  // file name inside the output folder
    std::string text;
};

inline constexpr const char* kDeclarationsHeader = "ee_functions.h";
inline constexpr const char* kRegistrationSource = "ee_registration.cpp";
inline constexpr const char* kCMakeProject = "CMakeLists.txt";
// The name of the index-th function source ("ee_functions_0.cpp", ...).
std::string functionSourceName(unsigned index);

// Builds the whole output set in memory: the function sources, the declarations header, the registration source
// and a CMake project that builds them (see kCMakeProject's text for its settings); throws std::runtime_error with a one-sentence message when the program
// cannot be translated (no function symbols, a function that leaves its section, a generator failure).
std::vector<OutputFile> recompileProgram(const ElfImage& image, const RecompileOptions& options);

// Writes the set into a staging folder beside `folder` and swaps it into place, so a failure leaves no partial set.
// A file whose text is unchanged keeps its time stamp, so rebuilding the folder recompiles only what changed.
void writeOutputSet(const std::filesystem::path& folder, const std::vector<OutputFile>& files);

}  // namespace eerecompile
