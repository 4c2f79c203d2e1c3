// Control-flow facts of an instruction record that the analysis and the branch emitter both rely on.
#pragma once

#include <cstdint>
#include <optional>

#include "eegen/instruction.h"

namespace eegen {

inline constexpr uint32_t kOpJ = 2;
inline constexpr uint32_t kOpJal = 3;
inline constexpr uint32_t kFnJr = 8;
inline constexpr uint32_t kFnJalr = 9;
inline constexpr uint32_t kReturnAddressRegister = 31;

inline bool isRegisterJump(const Instruction& i) { return i.opcode == 0 && (i.function == kFnJr || i.function == kFnJalr); }

inline bool isJalr(const Instruction& i) { return i.opcode == 0 && i.function == kFnJalr; }

// JALR, or JR through any register but the return address (a JR $ra is a return).
inline bool isIndirectJump(const Instruction& i) {
    return isJalr(i) || (i.opcode == 0 && i.function == kFnJr && i.rs != kReturnAddressRegister);
}

inline bool isDirectJump(const Instruction& i) { return i.opcode == kOpJ || i.opcode == kOpJal; }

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
