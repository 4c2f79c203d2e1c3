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

// How each emission mode spells a register accessor: the exact mode's reach the registers in the context, the fast
// mode's the function's locals (ps2_gpr_locals.h). A read is read, the width, "(", the context and the number, ")";
// a write is write, the width, "(", the context, the number and ", ", up to the value.
struct AccessorSpelling {
    std::string_view read;
    std::string_view write;
    std::string_view context;
    std::string_view tightContext;
};

constexpr std::array<AccessorSpelling, 2> kAccessorSpelling = {{
    {"GPR_", "SET_GPR_", "ctx, ", "ctx,"},  // EmissionMode::Exact
    {"LOCAL_", "SET_LOCAL_", "", ""},       // EmissionMode::Fast
}};

const AccessorSpelling& spellingOf(EmissionMode mode) { return kAccessorSpelling[static_cast<std::size_t>(mode)]; }

// The most characters one field prints: a number, the broadcast selector text, or a register accessor.
constexpr std::size_t kLongestField = 24;
static_assert(std::string_view("SET_LOCAL_VEC(ctx, 31, ").size() <= kLongestField);

// Room for the rendered text: the template, each field at its longest, and every name and text it may insert.
std::size_t longestRendering(std::string_view text, std::string_view operands,
                             const std::array<std::string_view, 4>& names,
                             std::initializer_list<std::string_view> texts) {
    std::size_t size = text.size();
    for (char code : operands) {
        size += code == 'm' ? 4 * kLongestField : kLongestField;
    }
    for (std::string_view name : names) {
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

char* writeAccessor(char* out, const Field& field, uint32_t n, const AccessorSpelling& spelling) {
    const bool read = field.kind == Field::Kind::read;
    out = writeText(out, read ? spelling.read : spelling.write);
    out = writeText(out, kWidthNames[static_cast<std::size_t>(field.width)]);
    *out++ = '(';
    out = writeText(out, field.tight ? spelling.tightContext : spelling.context);
    out = fmt::format_to(out, FMT_COMPILE("{}"), n);
    return read ? writeText(out, ")") : writeText(out, ", ");
}

// Rows are checked when compiled (see Row), so the template is walked here without a format parser: literal text
// is copied, doubled braces become one, and each field takes the next operand. The text is written into room made
// once for its longest form, which costs less than appending piece by piece to a growing string.
std::string renderTemplate(std::string_view text, std::string_view operands,
                           const std::array<std::string_view, 4>& names, const Instruction& instruction,
                           EmissionMode mode, std::initializer_list<std::string_view> texts) {
    std::string out(longestRendering(text, operands, names, texts), '\0');
    char* at = out.data();
    const std::string_view* nextText = texts.begin();
    std::size_t nextName = 0;
    const char* operand = operands.data();
    std::array<int, 4> lanes{};
    std::size_t lane = lanes.size();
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
        const std::size_t close = text.find('}', i);
        const Field field = *parseField(text.substr(i + 1, close - i - 1));
        i = close;
        const bool hex = field.kind == Field::Kind::upperHex;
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
            case 'n': at = writeText(at, names[nextName++]); break;
            case 'x': at = writeText(at, *nextText++); break;
            default:
                at = field.namesRegister()
                         ? writeAccessor(at, field, static_cast<uint32_t>(recordField(instruction, code)),
                                         spellingOf(mode))
                         : writeNumber(at, recordField(instruction, code), hex);
                break;
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

}  // namespace

std::string render(const Row& row, const Instruction& instruction, EmissionMode mode,
                   std::initializer_list<std::string_view> texts) {
    return renderTemplate(row.text, row.operands, row.names, instruction, mode, texts);
}

// The template loses the statement of its last write, from the space before it to its semicolon, and the operand
// code of that write, which is the row's last.
std::string renderWithoutDestinationWrite(const Row& row, const Instruction& instruction, EmissionMode mode) {
    const std::size_t write = row.text.rfind(" {SET_");
    const std::size_t end = row.text.find(';', write);
    std::string text(row.text);
    text.erase(write, end + 1 - write);
    return renderTemplate(text, row.operands.substr(0, row.operands.size() - 1), row.names, instruction, mode, {});
}

std::string comment(fmt::format_string<uint32_t> text, uint32_t value) { return fmt::vformat(text, fmt::make_format_args(value)); }

}  // namespace eegen::translate
