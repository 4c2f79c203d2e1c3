// Template rows and their rendering, shared by every instruction translator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "eegen/instruction.h"

namespace eegen::translate {

// The width a template reads or writes a general register at: the suffix of the accessor's name.
enum class Width : uint8_t { U32, S32, U64, S64, VEC };

inline constexpr std::array<std::string_view, 5> kWidthNames = {"U32", "S32", "U64", "S64", "VEC"};

// What one replacement field of a template prints.
struct Field {
    enum class Kind : uint8_t { decimal, upperHex, read, write };
    Kind kind = Kind::decimal;
    Width width = Width::U32;
    bool tight = false;  // a read spelled without the space after the context, as DIVU's and DIVU1's texts have it

    constexpr bool namesRegister() const { return kind == Kind::read || kind == Kind::write; }
};

namespace detail {

// Index loops only: the sanitizers' pointer checks inside string_view::find and compare are not constant
// expressions under GCC.
constexpr bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

constexpr bool hasPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

constexpr bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && sameText(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace detail

// The field whose text stands between the braces, or nothing when that text is no field of the grammar.
constexpr std::optional<Field> parseField(std::string_view inside) {
    if (inside.empty()) {
        return Field{};
    }
    if (detail::sameText(inside, ":X")) {
        return Field{Field::Kind::upperHex};
    }
    Field field{Field::Kind::read};
    if (detail::hasPrefix(inside, "SET_")) {
        field.kind = Field::Kind::write;
        inside = inside.substr(4);
    } else if (detail::hasSuffix(inside, ":tight")) {
        field.tight = true;
        inside = inside.substr(0, inside.size() - 6);
    }
    for (std::size_t w = 0; w < kWidthNames.size(); ++w) {
        if (detail::sameText(inside, kWidthNames[w])) {
            field.width = static_cast<Width>(w);
            return field;
        }
    }
    return std::nullopt;
}

// One statement template in fmt's replacement-field syntax and the operands that fill it, in order.
// Fields:
//   {} and {:X} print the next operand in decimal and in upper-case hexadecimal;
//   {U32}, {S32}, {U64}, {S64} and {VEC} read the general register the next operand names at that width, and
//   {SET_U32} .. {SET_VEC} open the write of one: the template gives the value and the closing parenthesis. The
//   emission mode spells them (the context's GPR_U32(ctx, n) or the fast mode's local LOCAL_U32(n)), so a template
//   says which register and which width, never where the register lives. {U32:tight} is the exact mode's read
//   without the space after ctx.
// Operand codes (one character each):
//   s rs, t rt, d rd (the only codes a register field takes), a sa, u immediate, i simmediate, S fsf, T ftf,
//   A address, J the jump target, B the branch target, C the 20-bit SYSCALL code, M the VCALLMS instruction index
//   and N its byte address,
//   h sa AND 15 (a halfword shift amount), I the 5-bit immediate held in sa, sign-extended and printed signed,
//   c the broadcast selector text "_MM_SHUFFLE(bc,bc,bc,bc)" with bc = function AND 3,
//   m the four signed lane-mask operands of vectorField (w, z, y, x: -1 where the component is set),
//   k the condition of an FPU compare (function AND 15: 1 unordered, 2 equal, 4 less, 8 signalling),
//   n the next of the row's names (a macro, intrinsic or scalar spelled into a shared shape),
//   x the next text handed to render by the caller.
struct Row {
    std::string_view text;
    std::string_view operands;
    std::array<std::string_view, 4> names{};

    constexpr Row() = default;
    // Checked while the translators compile: a template whose replacement fields do not match its operand codes,
    // that uses a field outside the grammar above, or that names a register by anything but a register field's
    // code, is not a constant expression and stops the build.
    consteval Row(std::string_view rowText, std::string_view rowOperands, std::array<std::string_view, 4> rowNames = {})
        : text(rowText), operands(rowOperands), names(rowNames) {
        checkOperands(operands, names);
        checkFields(text, operands);
    }

    constexpr bool empty() const { return text.empty(); }

private:
    // A name may be empty: it then inserts nothing.
    static consteval void checkOperands(std::string_view operands, const std::array<std::string_view, 4>& names) {
        std::size_t namesUsed = 0;
        for (char code : operands) {
            if (std::string_view("stdauiSTAJBCMNhIkcmnx").find(code) == std::string_view::npos) {
                throw "unknown operand code";
            }
            namesUsed += code == 'n' ? 1 : 0;
        }
        if (namesUsed > names.size()) {
            throw "a template uses more names than its row gives";
        }
    }

    // Walks the fields with the operand codes they take; the lane mask m fills four fields.
    static consteval void checkFields(std::string_view text, std::string_view operands) {
        std::size_t operand = 0;
        std::size_t lanesLeft = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool doubled = i + 1 < text.size() && text[i + 1] == text[i];
            if ((text[i] == '{' || text[i] == '}') && doubled) {
                ++i;
            } else if (text[i] == '{') {
                std::size_t close = i + 1;
                while (close < text.size() && text[close] != '}') {
                    ++close;
                }
                const std::optional<Field> field =
                    close == text.size() ? std::nullopt : parseField(text.substr(i + 1, close - i - 1));
                if (!field) {
                    throw "a template field is neither {}, {:X} nor a register accessor";
                }
                char code = 'm';
                if (lanesLeft > 0) {
                    --lanesLeft;
                } else if (operand == operands.size()) {
                    throw "the template's replacement fields do not match its operand codes";
                } else {
                    code = operands[operand++];
                    lanesLeft = code == 'm' ? 3 : 0;
                }
                if (field->namesRegister() && code != 's' && code != 't' && code != 'd') {
                    throw "a register accessor takes rs, rt or rd";
                }
                i = close;
            } else if (text[i] == '}') {
                throw "a template has a lone closing brace";
            }
        }
        if (operand != operands.size() || lanesLeft != 0) {
            throw "the template's replacement fields do not match its operand codes";
        }
    }
};

// A table of rows indexed by a selecting field; positions left empty are outside the table.
template <std::size_t N>
using Table = std::array<Row, N>;

template <std::size_t N>
constexpr Table<N> makeTable(std::initializer_list<std::pair<unsigned, Row>> rows) {
    Table<N> table{};
    for (const auto& [key, row] : rows) {
        table[key] = row;
    }
    return table;
}

// Joins string views that have static storage into one constant, so shared template shapes are written once.
template <const std::string_view&... Parts>
struct Joined {
    static constexpr auto storage = [] {
        std::array<char, (Parts.size() + ... + 0) + 1> chars{};
        std::size_t at = 0;
        for (std::string_view part : {Parts...}) {
            for (char c : part) {
                chars[at++] = c;
            }
        }
        return chars;
    }();
    static constexpr std::string_view value{storage.data(), storage.size() - 1};
};

template <const std::string_view&... Parts>
inline constexpr std::string_view join = Joined<Parts...>::value;

// The selector of the VU0 special-2 table: ((raw >> 6) AND 0x1F) x 4 + (raw AND 3), 0 to 127.
constexpr uint32_t special2Index(const Instruction& instruction) {
    return ((instruction.raw >> 6) & 0x1Fu) * 4u + (instruction.raw & 3u);
}

// Fills a row's template from the instruction and the caller's texts, with the mode's spelling of its register
// accessors.
std::string render(const Row& row, const Instruction& instruction, EmissionMode mode,
                   std::initializer_list<std::string_view> texts = {});

// Formats a one-operand comment such as "// Unhandled MMI0 instruction: function 0x{:X}".
std::string comment(fmt::format_string<uint32_t> text, uint32_t value);

// Whether a translator's statement is the comment it writes for an instruction it has no statement for: every such
// comment begins with "// Unhandled".
inline bool isUntranslated(std::string_view statement) { return statement.starts_with("// Unhandled"); }

// Renders a multiply row without its last register write (" {SET_S32}(int32_t)result);"), the form used when rd is 0.
std::string renderWithoutDestinationWrite(const Row& row, const Instruction& instruction, EmissionMode mode);

// vf0 and vi0 hold (0, 0, 0, 1) and 0 on the machine whatever is written to them: a translation whose only effect
// would be a write to one of them is this comment instead.
inline constexpr std::string_view kVf0WriteIgnored = "// write to vf0 ignored, hardwired (0, 0, 0, 1)";
inline constexpr std::string_view kVi0WriteIgnored = "// write to vi0 ignored, hardwired zero";

// The four lane-mask values of a destination mask, in the order w, z, y, x.
std::array<int, 4> laneMask(uint8_t vectorField);

}  // namespace eegen::translate
