// Control-flow facts of an instruction record that the analysis and both emitters rely on, asked of the
// instruction table's row.
#pragma once

#include <cstdint>
#include <optional>

#include "eegen/instruction.h"
#include "mips/facts.h"

namespace eegen {

inline constexpr uint32_t kReturnAddressRegister = 31;

// The row's facts of the record's word.
inline const orvane::mips::Facts& factsOf(const Instruction& i) { return orvane::mips::factsOf(i.raw); }

// JR or JALR.
inline bool isRegisterJump(const Instruction& i) { return factsOf(i).has(orvane::mips::kRegisterJump); }

inline bool isJalr(const Instruction& i) {
    const orvane::mips::Facts& facts = factsOf(i);
    return facts.has(orvane::mips::kRegisterJump) && facts.has(orvane::mips::kLinks);
}

// JALR, or JR through any register but the return address (a JR $ra is a return).
inline bool isIndirectJump(const Instruction& i) {
    const orvane::mips::Facts& facts = factsOf(i);
    return facts.has(orvane::mips::kRegisterJump) &&
           (facts.has(orvane::mips::kLinks) || !facts.has(orvane::mips::kReturnThroughRa) ||
            i.rs != kReturnAddressRegister);
}

// J or JAL.
inline bool isDirectJump(const Instruction& i) { return factsOf(i).has(orvane::mips::kDirectJump); }

// JAL.
inline bool isDirectCall(const Instruction& i) {
    const orvane::mips::Facts& facts = factsOf(i);
    return facts.has(orvane::mips::kDirectJump) && facts.has(orvane::mips::kLinks);
}

// The general registers an instruction names in any of its fields, one bit per register; $zero has none.
inline uint32_t generalRegisters(const Instruction& i) {
    return orvane::mips::registersOf(i.raw, factsOf(i).gpr.named());
}

// The general registers an instruction may write through its fields (JALR's link among them).
inline uint32_t writtenRegisters(const Instruction& i) {
    return orvane::mips::registersOf(i.raw, factsOf(i).gpr.written);
}

// The general registers an instruction may write, the links of JAL and the linking branches to $ra included.
inline uint32_t writtenOrLinked(const Instruction& i) {
    const bool linksRa = (factsOf(i).implicit.written & orvane::mips::kReturnAddress) != 0;
    return writtenRegisters(i) | (linksRa ? 1u << kReturnAddressRegister : 0u);
}

// A system call hands the context to the runtime, which may change any register.
inline bool runtimeWritesAny(const Instruction& i) { return factsOf(i).hasNeed(orvane::mips::kRuntimeWritesAny); }

inline uint32_t branchTarget(const Instruction& i) { return i.address + i.simmediate * 4u + 4u; }

inline uint32_t jumpTarget(const Instruction& i) { return ((i.address + 4u) & 0xF0000000u) | (i.target << 2); }

// Where a conditional branch or a J/JAL goes; nothing for any other instruction.
inline std::optional<uint32_t> directTarget(const Instruction& i) {
    if (i.isBranch) {
        return branchTarget(i);
    }
    if (isDirectJump(i)) {
        return jumpTarget(i);
    }
    return std::nullopt;
}

}  // namespace eegen
