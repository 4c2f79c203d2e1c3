// ee-recompile: turns a statically linked MIPS ELF executable into C++ sources for the runtime.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"

namespace {

constexpr const char* kUsage =
    "usage: ee-recompile [--files N] [--max-file-bytes BYTES] [--no-comments] <program.elf> <output-folder>\n"
    "Writes ee_functions.h, ee_registration.cpp, ee_functions_0.cpp .. ee_functions_<K-1>.cpp and a CMakeLists.txt\n"
    "that builds them. The functions are spread over at least N files (default 1), and a file that would grow\n"
    "past BYTES of C++ (default 1048576) is split.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "ee-recompile: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// The decimal number in text when it lies in [1, limit], else 0.
unsigned long long positiveNumber(const char* text, unsigned long long limit) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0' && value <= limit ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
    eerecompile::RecompileOptions options;
    std::string paths[2];
    int pathCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--no-comments") {
            options.instructionComments = false;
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
        } else if (argument.starts_with("-")) {
            return usageError("unknown option " + std::string(argument) + ".");
        } else if (pathCount < 2) {
            paths[pathCount++] = std::string(argument);
        } else {
            return usageError("too many arguments.");
        }
    }
    if (pathCount != 2) {
        return usageError("an ELF file and an output folder are needed.");
    }
    try {
        const auto image = eerecompile::ElfImage::load(paths[0]);
        eerecompile::writeOutputSet(paths[1], eerecompile::recompileProgram(image, options));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ee-recompile: %s\n", error.what());
        return 1;
    }
    return 0;
}
