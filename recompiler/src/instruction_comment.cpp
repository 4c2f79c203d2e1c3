// The comment that names a guest instruction above its emitted statements.
#include "instruction_comment.h"

#include <fmt/compile.h>

#include "eegen/r5900_decoder.h"

namespace eegen {

namespace {

// The stored text is used in place; only a record decoded without text has it computed.
void appendDisassembly(fmt::memory_buffer& out, const Instruction& instruction) {
    if (!instruction.disassembly.empty()) {
        out.append(std::string_view("  "));
        out.append(instruction.disassembly);
        return;
    }
    const std::string text = R5900Decoder::disassembleInstruction(instruction.address, instruction.raw);
    if (!text.empty()) {
        out.append(std::string_view("  "));
        out.append(text);
    }
}

}  // namespace

void appendInstructionComment(fmt::memory_buffer& out, const Instruction& instruction) {
    fmt::format_to(fmt::appender(out), FMT_COMPILE("    // 0x{:x}: 0x{:x}"), instruction.address, instruction.raw);
    appendDisassembly(out, instruction);
}

}  // namespace eegen
