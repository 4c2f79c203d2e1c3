// Reads the words of a function out of the ELF image, and decodes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "eegen/code_generator.h"
#include "eegen/r5900_decoder.h"
#include "eerecompile/elf_image.h"

namespace eerecompile {

// The executable section with bytes that holds the address, or null.
inline const ElfSection* codeSectionHolding(const ElfImage& image, uint32_t address) {
    for (const ElfSection& section : image.sections()) {
        if (section.allocated && section.executable && section.hasBytes && address >= section.address &&
            address - section.address < section.size) {
            return &section;
        }
    }
    return nullptr;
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
inline void decodeFunction(const ElfImage& image, const eegen::Function& function, bool withText,
                    std::vector<eegen::Instruction>& instructions) {
    const eegen::R5900Decoder decoder;
    instructions.clear();
    forEachWord(image, function, [&](uint32_t address, uint32_t word) {
        instructions.push_back(decoder.decodeInstruction(address, word, withText));
    });
}

}  // namespace eerecompile
