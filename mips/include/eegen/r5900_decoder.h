// The R5900 decoder: one word and its address to an Instruction record, classified by the instruction table.
#pragma once

#include <cstdint>
#include <string>

#include "eegen/instruction.h"

namespace orvane::mips {
class Instr;
}

namespace eegen {

// Holds no state: construction and destruction do nothing, decoding is const, the text operations static.
class R5900Decoder {
public:
    // The whole decoding of one word; the text is computed only when withDisassembly is true.
    Instruction decodeInstruction(uint32_t address, uint32_t raw, bool withDisassembly) const;

    bool isBranchInstruction(const Instruction& instruction) const { return instruction.isBranch; }
    bool isJumpInstruction(const Instruction& instruction) const { return instruction.isJump; }
    bool isCallInstruction(const Instruction& instruction) const { return instruction.isCall; }
    bool isReturnInstruction(const Instruction& instruction) const { return instruction.isReturn; }
    bool isMMIInstruction(const Instruction& instruction) const { return instruction.isMMI; }
    bool isVUInstruction(const Instruction& instruction) const { return instruction.isVU; }
    bool isStore(const Instruction& instruction) const { return instruction.isStore; }
    bool isLoad(const Instruction& instruction) const { return instruction.isLoad; }
    bool hasDelaySlot(const Instruction& instruction) const { return instruction.hasDelaySlot; }

    // address + simmediate * 4 + 4 (32-bit wrap-around) for branches, else 0.
    uint32_t getBranchTarget(const Instruction& instruction) const;
    // ((address + 4) & 0xF0000000) | target * 4 for J and JAL, else 0 (register jumps have no static target).
    uint32_t getJumpTarget(const Instruction& instruction) const;

    // The disassembly text of a word at an address.
    static std::string disassembleInstruction(uint32_t address, uint32_t raw);
    // The record's stored text when it has one, else the text of its word and address.
    static std::string disassembleInstruction(const Instruction& instruction);

    // Refinements of the classification; decodeInstruction applies decodeSpecial, decodeMMI and decodeCOP2.
    void decodeRType(Instruction& instruction) const;
    void decodeIType(Instruction& instruction) const;
    void decodeJType(Instruction& instruction) const;
    void decodeSpecial(Instruction& instruction) const;
    void decodeRegimm(Instruction& instruction) const;
    void decodeCOP0(Instruction& instruction) const;
    void decodeCOP1(Instruction& instruction) const;
    void decodeCOP2(Instruction& instruction) const;
    void decodeMMI(Instruction& instruction) const;
    void decodeMMI0(Instruction& instruction) const;
    void decodeMMI1(Instruction& instruction) const;
    void decodeMMI2(Instruction& instruction) const;
    void decodeMMI3(Instruction& instruction) const;
    void decodePMFHL(Instruction& instruction) const;
};

// The text of an instruction prepared from the table (decoded to its unique id); empty when it has none.
std::string disassembleRabbitizerInstruction(const orvane::mips::Instr& instruction);

}  // namespace eegen
