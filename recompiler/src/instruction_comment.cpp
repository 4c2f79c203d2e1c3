// The comment that names a guest instruction above its emitted statements.
#include "instruction_comment.h"

#include <fmt/compile.h>

#include <iterator>

#if EEGEN_WITH_DECODER
#include "eegen/r5900_decoder.h"
#endif

namespace eegen {

namespace {

std::string disassemblyText(const Instruction& instruction) {
#if EEGEN_WITH_DECODER
    return R5900Decoder::disassembleInstruction(instruction);
#else
    return instruction.disassembly;
#endif
}

}  // namespace

void appendInstructionComment(fmt::memory_buffer& out, const Instruction& instruction) {
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("    // 0x{:x}: 0x{:x}"), instruction.address, instruction.raw);
    const std::string text = disassemblyText(instruction);
    if (!text.empty()) {
        out.append(std::string_view("  "));
        out.append(text);
    }
}

}  // namespace eegen
