// ee-recompile: turns a statically linked MIPS ELF executable into C++ sources for the runtime.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"

namespace {

constexpr const char* kUsage =
    "usage: ee-recompile [--mode=fast|exact] [--files N] [--max-file-bytes BYTES] [--comments|--no-comments]\n"
    "                    [--piece-instructions N] [--functions FILE] [--list-functions] <program.elf>\n"
    "                    [<output-folder>]\n"
    "Writes ee_functions.h, ee_registration.cpp, ee_functions_0.cpp .. ee_functions_<K-1>.cpp and a CMakeLists.txt\n"
    "that builds them, replacing the output folder whole: it must be new, empty, or an earlier output of\n"
    "ee-recompile. The functions are spread over at least N files (default 1), and a file that would grow\n"
    "past BYTES of C++ (default 1048576) is split.\n"
    "--mode=fast (the default) keeps registers in locals and calls known functions directly; --mode=exact writes\n"
    "the text of the routine generator, which keeps ctx->pc and the accounting calls at every instruction.\n"
    "Instruction comments are on by default in the exact mode and off in the fast mode.\n"
    "A function of more than N instructions (default 2000 in the exact mode, 20000 in the fast mode) becomes\n"
    "several C++ functions of about N instructions each, so that no one function takes the compiler long.\n"
    "The functions are the ELF file's function symbols and what discovery finds in its code and data; --functions\n"
    "adds and names functions, one \"ADDRESS [SIZE] [NAME]\" a line ('#' starts a comment). --list-functions\n"
    "prints every function in that form, with what showed it; without an output folder nothing is written.\n";

// Returns the exit status so that main can report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "ee-recompile: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The decimal number in text when it lies in [1, limit], else 0.
unsigned long long positiveNumber(const char* text, unsigned long long limit) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // "8" gives 8, while an empty text, "8x" and "0" give 0, which callers treat as an error. A
    // number too large for the type becomes its maximum, which is above both limits used here.
    return *text != '\0' && *end == '\0' && value <= limit ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
    eerecompile::RecompileOptions options;
    std::optional<bool> comments;
    std::optional<std::string> functionList;
    bool listFunctions = false;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--no-comments" || argument == "--comments") {
            comments = argument == "--comments";
        } else if (argument == "--mode=fast" || argument == "--mode=exact") {
            options.mode = argument == "--mode=fast" ? eegen::EmissionMode::Fast : eegen::EmissionMode::Exact;
        } else if (argument.starts_with("--mode")) {
            return usageError("--mode is fast or exact.");
        } else if (argument == "--files") {
            const auto count = i + 1 < argc ? positiveNumber(argv[++i], 1000) : 0;
            if (count == 0) {
                return usageError("--files needs a number from 1 to 1000.");
            }
            options.sourceFiles = static_cast<unsigned>(count);
        } else if (argument == "--max-file-bytes") {
            const auto bytes = i + 1 < argc ? positiveNumber(argv[++i], 1ull << 40) : 0;
            if (bytes == 0) {
                return usageError("--max-file-bytes needs a positive number.");
            }
            options.maxFileBytes = static_cast<size_t>(bytes);
        } else if (argument == "--piece-instructions") {
            const auto count = i + 1 < argc ? positiveNumber(argv[++i], 1ull << 30) : 0;
            if (count == 0) {
                return usageError("--piece-instructions needs a positive number.");
            }
            options.pieceInstructions = static_cast<size_t>(count);
        } else if (argument == "--functions") {
            if (i + 1 >= argc) {
                return usageError("--functions needs a file.");
            }
            functionList = argv[++i];
        } else if (argument == "--list-functions") {
            listFunctions = true;
        } else if (argument.starts_with("-")) {
            return usageError("unknown option " + std::string(argument) + ".");
        } else if (pathCount < 2) {
            paths[pathCount++] = std::string(argument);
        } else {
            return usageError("too many arguments.");
        }
    }
    if (pathCount != 2 && !(listFunctions && pathCount == 1)) {
        return usageError("an ELF file and an output folder are needed.");
    }
    options.instructionComments = comments.value_or(options.mode == eegen::EmissionMode::Exact);
    try {
        const auto image = eerecompile::ElfImage::load(paths[0]);
        if (functionList) {
            options.functionList = eerecompile::readFunctionList(*functionList);
        }
        if (listFunctions) {
            const std::string text =
                eerecompile::functionListText(eerecompile::discoverFunctions(image, options.functionList));
            std::fwrite(text.data(), 1, text.size(), stdout);
            if (pathCount == 1) {
                return std::fflush(stdout) == 0 ? 0 : 1;
            }
        }
        eerecompile::checkReplaceable(paths[1]);
        eerecompile::OutputFolder output(paths[1]);
        eerecompile::recompileProgram(image, options, output);
        output.commit();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ee-recompile: %s\n", error.what());
        return 1;
    }
    return 0;
}
