// The comment that names a guest instruction above its emitted statements.
#pragma once

#include <fmt/format.h>

#include "eegen/instruction.h"

namespace eegen {

// Appends "    // 0x<address>: 0x<raw>" and, when the instruction has disassembly text, two blanks and that text.
void appendInstructionComment(fmt::memory_buffer& out, const Instruction& instruction);

}  // namespace eegen
