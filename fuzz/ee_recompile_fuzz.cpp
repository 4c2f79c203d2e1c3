// Fuzz target: ee-recompile's reading of a MIPS executable (headers, segments, sections, symbols) and the
// translation of every function it finds, by its symbols or in its code.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "eerecompile/elf_image.h"
#include "eerecompile/program_recompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto image = eerecompile::ElfImage::parse(std::vector<uint8_t>(data, data + size));
        // Every section's bytes must lie inside the file the image keeps.
        for (const auto& section : image.sections()) {
            if (const uint8_t* bytes = image.sectionData(section); bytes != nullptr && section.size > 0) {
                volatile uint8_t last = bytes[section.size - 1];
                static_cast<void>(last);
            }
        }
        // Two source files, so the spreading of functions over files is exercised too.
        eerecompile::recompileProgram(image, {.sourceFiles = 2, .instructionComments = true, .functionList = {}});
    } catch (const std::runtime_error&) {
        // A damaged or unsupported executable is refused with a message: not a fault.
    }
    return 0;
}
