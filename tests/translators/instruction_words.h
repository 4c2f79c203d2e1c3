// Builds instruction records from raw R5900 words the way the decoder fills the fields the translators read.
#pragma once

#include <cstdint>

#include "eegen/instruction.h"

namespace translators_test {

inline eegen::Instruction fromWord(uint32_t raw, uint32_t address = 0x00100000u, bool mmio = false) {
    eegen::Instruction i;
    i.address = address;
    i.raw = raw;
    i.opcode = raw >> 26;
    i.rs = (raw >> 21) & 0x1Fu;
    i.rt = (raw >> 16) & 0x1Fu;
    i.rd = (raw >> 11) & 0x1Fu;
    i.sa = (raw >> 6) & 0x1Fu;
    i.function = raw & 0x3Fu;
    i.immediate = raw & 0xFFFFu;
    i.simmediate = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(raw & 0xFFFFu)));
    i.target = raw & 0x03FFFFFFu;
    i.isMMI = i.opcode == 28;
    i.isMmio = mmio;
    if (i.opcode == 18 && i.rs >= 16) {
        // A VU0 macro operation: destination mask, and the field selectors of the Q and R operations.
        i.vectorField = static_cast<uint8_t>((raw >> 21) & 0xFu);
        const bool special2 = (i.function & 0x3Cu) == 0x3Cu;
        const uint32_t code = special2 ? (((raw >> 6) & 0x1Fu) << 2) | (raw & 3u) : i.function;
        if (code == 56 || code == 58 || code == 60 || code == 66 || code == 67) {
            i.fsf = static_cast<uint8_t>((raw >> 21) & 3u);
        }
        if (code == 56 || code == 57 || code == 58) {
            i.ftf = static_cast<uint8_t>((raw >> 23) & 3u);
        }
    }
    return i;
}

}  // namespace translators_test
