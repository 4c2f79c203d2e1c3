// Facts about branches and the calls they make that both emission modes share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "eegen/instruction.h"

namespace eegen {

// The word 0 but for rs: SLL of $zero into $zero, an architectural no-op whatever rs holds.
inline bool isArchitecturalNop(const Instruction& i) { return (i.raw & ~(31u << 21)) == 0; }

// The C++ condition under which a conditional branch is taken, in the mode's spelling of the registers.
std::string branchCondition(const Instruction& b, EmissionMode mode);

bool isLikelyBranch(const Instruction& b);

// Whether the branch's condition reads general registers only; a coprocessor's branch reads its condition flag.
bool testsGeneralRegisters(const Instruction& b);

// BEQ of a register with itself, and BLEZ or BGEZ of $zero, in either form: the assembler's unconditional "b".
bool isAlwaysTaken(const Instruction& b);

// BLTZAL, BGEZAL and their likely forms write the return address to $ra whether or not they are taken.
bool isLinkingBranch(const Instruction& b);

// A runtime routine named by a relocation: "ps2_syscalls::" or "ps2_stubs::" and the table's spelling of the name.
struct RuntimeRoutine {
    std::string_view prefix;
    std::string_view name;
};

// The routine a relocation names, or an empty name when the name is in neither table.
RuntimeRoutine findRuntimeRoutine(const std::string* relocationName);

// The routine's call with its accounting, each line at the given indentation.
void appendChargedRoutineCall(fmt::memory_buffer& out, std::string_view indent, const RuntimeRoutine& routine);

}  // namespace eegen
