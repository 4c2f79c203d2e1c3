// Rendering of template rows: operand codes resolved against the instruction record.
#include "translate_support.h"

#include <fmt/compile.h>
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

namespace {

// Formats on the stack and appends once: fmt writing through a string's back inserter cost more than the digits.
void appendNumber(std::string& out, int64_t value, bool hex) {
    char digits[24];
    const char* const end = hex ? fmt::format_to(digits, FMT_COMPILE("{:X}"), static_cast<uint32_t>(value))
                                : fmt::format_to(digits, FMT_COMPILE("{}"), value);
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The end of the run of literal text that starts at `from`: the next brace, or the end of the template.
std::size_t literalEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] != '{' && text[from] != '}') {
        ++from;
    }
    return from;
}

}  // namespace

// Rows are checked when compiled (see Row), so the template is walked here without a format parser: literal text
// is copied, doubled braces become one, and each field takes the next operand.
std::string render(const Row& row, const Instruction& instruction, std::initializer_list<std::string_view> texts) {
    std::string out;
    out.reserve(row.text.size() + 32);
    const std::string_view* nextText = texts.begin();
    std::size_t nextName = 0;
    const char* operand = row.operands.data();
    std::array<int, 4> lanes{};
    std::size_t lane = lanes.size();
    const std::string_view text = row.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t literal = literalEnd(text, i);
        out.append(text.substr(i, literal - i));
        i = literal;
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        if (c == '}' || text[i + 1] == '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        const bool hex = text[i + 1] == ':';
        i = text.find('}', i);
        if (lane < lanes.size()) {
            appendNumber(out, lanes[lane++], hex);
            continue;
        }
        switch (const char code = *operand++) {
            case 'm':
                lanes = laneMask(instruction.vectorField);
                lane = 0;
                appendNumber(out, lanes[lane++], hex);
                break;
            case 'c':
                fmt::format_to(std::back_inserter(out), FMT_COMPILE("_MM_SHUFFLE({0},{0},{0},{0})"),
                               instruction.function & 3u);
                break;
            case 'n': out.append(row.names[nextName++]); break;
            case 'x': out.append(*nextText++); break;
            default: appendNumber(out, recordField(instruction, code), hex); break;
        }
    }
    return out;
}

// The rendered destination write is cut from the end of the text, so the row keeps its single checked template.
std::string renderWithoutDestinationWrite(const Row& row, const Instruction& instruction) {
    std::string text = render(row, instruction);
    const std::size_t write = text.rfind(" SET_GPR_S32(ctx, ");
    const std::size_t end = text.find(';', write);
    text.erase(write, end + 1 - write);
    return text;
}

std::string comment(fmt::format_string<uint32_t> text, uint32_t value) { return fmt::vformat(text, fmt::make_format_args(value)); }

}  // namespace eegen::translate
