// Rendering of template rows: operand codes resolved against the instruction record.
#include "translate_support.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace eegen::translate {

namespace {

int64_t recordField(const Instruction& instruction, char code) {
    switch (code) {
        case 's': return instruction.rs;
        case 't': return instruction.rt;
        case 'd': return instruction.rd;
        case 'a': return instruction.sa;
        case 'u': return instruction.immediate;
        case 'i': return instruction.simmediate;
        case 'S': return instruction.fsf;
        case 'T': return instruction.ftf;
        case 'A': return instruction.address;
        case 'J': return ((instruction.address + 4u) & 0xF0000000u) | (instruction.target << 2);
        case 'B': return static_cast<uint32_t>(instruction.address + 4u + 4u * instruction.simmediate);
        case 'C': return (instruction.raw >> 6) & 0xFFFFFu;
        case 'M': return (instruction.raw >> 6) & 0x1FFu;
        case 'N': return ((instruction.raw >> 6) & 0x1FFu) * 8u;
        case 'h': return instruction.sa & 0xFu;
        case 'I': return static_cast<int32_t>(instruction.sa << 27) >> 27;  // 5-bit immediate, sign-extended
        default: return 0;
    }
}

}  // namespace

std::array<int, 4> laneMask(uint8_t vectorField) {
    auto lane = [vectorField](unsigned bit) { return (vectorField & bit) != 0 ? -1 : 0; };
    return {lane(1), lane(2), lane(4), lane(8)};
}

std::string render(const Row& row, const Instruction& instruction, std::initializer_list<std::string_view> texts) {
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    const std::string_view* nextText = texts.begin();
    std::size_t nextName = 0;
    std::string selector;
    for (char code : row.operands) {
        switch (code) {
            case 'm':
                for (int lane : laneMask(instruction.vectorField)) {
                    args.push_back(lane);
                }
                break;
            case 'c': {
                const uint32_t bc = instruction.function & 3u;
                selector = fmt::format("_MM_SHUFFLE({},{},{},{})", bc, bc, bc, bc);
                args.push_back(std::string_view(selector));
                break;
            }
            case 'n': args.push_back(row.names[nextName++]); break;
            case 'x': args.push_back(*nextText++); break;
            default: args.push_back(recordField(instruction, code)); break;
        }
    }
    return fmt::vformat(row.text, args);
}

std::string renderWithoutDestinationWrite(const Row& row, const Instruction& instruction) {
    constexpr std::string_view kDestinationWrite = " SET_GPR_S32(ctx, {}, (int32_t)result);";
    std::string text(row.text);
    text.erase(text.rfind(kDestinationWrite), kDestinationWrite.size());
    std::string_view operands = row.operands;
    operands.remove_suffix(1);  // the destination register is the last operand
    return render({text, operands, row.names}, instruction);
}

std::string comment(std::string_view text, uint32_t value) { return fmt::format(fmt::runtime(text), value); }

}  // namespace eegen::translate
