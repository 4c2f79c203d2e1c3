// The decoded form of one R5900 word: a plain value record, the only input of the code generator and translators.
#pragma once

#include <cstdint>
#include <string>

namespace eegen {

struct Instruction {
    uint32_t address = 0;     // where the word was read from
    uint32_t opcode = 0;      // bits 31..26
    uint32_t rs = 0;          // bits 25..21
    uint32_t rt = 0;          // bits 20..16
    uint32_t rd = 0;          // bits 15..11
    uint32_t sa = 0;          // bits 10..6
    uint32_t function = 0;    // bits 5..0
    uint32_t immediate = 0;   // bits 15..0, zero-extended
    uint32_t simmediate = 0;  // bits 15..0 sign-extended, kept unsigned (0xFFF0 is held as 0xFFFFFFF0)
    uint32_t target = 0;      // bits 25..0
    uint32_t raw = 0;         // the whole word

    bool isMMI = false;        // opcode 28
    bool isVU = false;         // COP2 or a COP2 load/store
    bool isBranch = false;     // conditional, PC-relative
    bool isJump = false;       // J, JAL, JR, JALR
    bool isCall = false;       // links
    bool isReturn = false;     // JR $ra, ERET
    bool hasDelaySlot = false;
    bool isMultimedia = false; // 128-bit or multimedia state involved
    bool isStore = false;
    bool isLoad = false;

    uint8_t mmiType = 0;         // 0..3 for MMI0..MMI3
    uint8_t mmiFunction = 0;     // function inside the MMI sub-table (the sa field)
    uint8_t pmfhlVariation = 0;  // sa when below 5, else 255

    // Set only by callers outside the decoder; the generator's output changes when isMmio is set.
    bool isMmio = false;
    uint32_t mmioAddress = 0;

    std::string disassembly;  // empty unless requested when decoding

    bool usesVectorUnit = false;
    bool writesQ = false;
    uint8_t vectorField = 15;  // VU destination mask: x = 8, y = 4, z = 2, w = 1
    uint8_t fsf = 0;           // VU field selector of fs (bits 22..21)
    uint8_t ftf = 0;           // VU field selector of ft (bits 24..23)

    // Effect summary: computed by the decoder, read by nothing in the generator.
    bool modifiesGPR = false;
    bool modifiesFPR = false;
    bool modifiesVFR = false;
    bool modifiesVIR = false;
    bool movesToVIR = false;
    bool modifiesMemory = false;
    bool modifiesControl = false;
};

}  // namespace eegen
