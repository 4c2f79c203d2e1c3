// Rendering of template rows: operand codes resolved against the instruction record.
#include "translate_support.h"

#include <cstring>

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
        case 'k': return instruction.function & 0xFu;
        default: return 0;
    }
}

}  // namespace

std::array<int, 4> laneMask(uint8_t vectorField) {
    auto lane = [vectorField](unsigned bit) { return (vectorField & bit) != 0 ? -1 : 0; };
    return {lane(1), lane(2), lane(4), lane(8)};
}

namespace {

// The most characters one field prints: a number, or the broadcast selector text.
constexpr std::size_t kLongestField = 24;

// Room for the rendered text: the template, each field at its longest, and every name and text it may insert.
std::size_t longestRendering(const Row& row, std::initializer_list<std::string_view> texts) {
    std::size_t size = row.text.size();
    for (char code : row.operands) {
        size += code == 'm' ? 4 * kLongestField : kLongestField;
    }
    for (std::string_view name : row.names) {
        size += name.size();
    }
    for (std::string_view text : texts) {
        size += text.size();
    }
    return size;
}

char* writeNumber(char* out, int64_t value, bool hex) {
    return hex ? fmt::format_to(out, FMT_COMPILE("{:X}"), static_cast<uint32_t>(value))
               : fmt::format_to(out, FMT_COMPILE("{}"), value);
}

// The length of the literal text from `from` to the next brace or the end; memchr finds the field openers, and
// closing braces, which stand doubled only in templates that write a block, are rare.
std::size_t literalLength(std::string_view text, std::size_t from) {
    const auto* const start = text.data() + from;
    const auto* const open = static_cast<const char*>(std::memchr(start, '{', text.size() - from));
    const auto* const end = open == nullptr ? text.data() + text.size() : open;
    const auto* const close = static_cast<const char*>(std::memchr(start, '}', static_cast<std::size_t>(end - start)));
    return static_cast<std::size_t>((close == nullptr ? end : close) - start);
}

char* writeText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

// Rows are checked when compiled (see Row), so the template is walked here without a format parser: literal text
// is copied, doubled braces become one, and each field ({} or {:X}) takes the next operand. The text is written
// into room made once for its longest form, which costs less than appending piece by piece to a growing string.
std::string render(const Row& row, const Instruction& instruction, std::initializer_list<std::string_view> texts) {
    std::string out(longestRendering(row, texts), '\0');
    char* at = out.data();
    const std::string_view* nextText = texts.begin();
    std::size_t nextName = 0;
    const char* operand = row.operands.data();
    std::array<int, 4> lanes{};
    std::size_t lane = lanes.size();
    const std::string_view text = row.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t literal = literalLength(text, i);
        at = writeText(at, text.substr(i, literal));
        i += literal;
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        if (c == '}' || text[i + 1] == '{') {
            *at++ = c;
            ++i;
            continue;
        }
        const bool hex = text[i + 1] == ':';
        i += hex ? 3 : 1;  // to the field's closing brace
        if (lane < lanes.size()) {
            at = writeNumber(at, lanes[lane++], hex);
            continue;
        }
        switch (const char code = *operand++) {
            case 'm':
                lanes = laneMask(instruction.vectorField);
                lane = 0;
                at = writeNumber(at, lanes[lane++], hex);
                break;
            case 'c':
                at = fmt::format_to(at, FMT_COMPILE("_MM_SHUFFLE({0},{0},{0},{0})"), instruction.function & 3u);
                break;
            case 'n': at = writeText(at, row.names[nextName++]); break;
            case 'x': at = writeText(at, *nextText++); break;
            default: at = writeNumber(at, recordField(instruction, code), hex); break;
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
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
