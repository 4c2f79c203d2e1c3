// Template rows and their rendering, shared by every instruction translator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "eegen/instruction.h"

namespace eegen::translate {

// One statement template in fmt's replacement-field syntax and the operands that fill it, in order.
// Operand codes (one character each):
//   s rs, t rt, d rd, a sa, u immediate, i simmediate, S fsf, T ftf, A address, J the jump target, B the branch
//   target, C the 20-bit SYSCALL code, M the VCALLMS instruction index and N its byte address (all unsigned
//   decimal or {:X}),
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
    // or that uses a field other than {} and {:X}, is not a constant expression and stops the build.
    consteval Row(std::string_view rowText, std::string_view rowOperands, std::array<std::string_view, 4> rowNames = {})
        : text(rowText), operands(rowOperands), names(rowNames) {
        if (fieldCount(text) != operandFieldCount(operands, names)) {
            throw "the template's replacement fields do not match its operand codes";
        }
    }

    constexpr bool empty() const { return text.empty(); }

private:
    static consteval std::size_t fieldCount(std::string_view text) {
        std::size_t fields = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool doubled = i + 1 < text.size() && text[i + 1] == text[i];
            if ((text[i] == '{' || text[i] == '}') && doubled) {
                ++i;
            } else if (text[i] == '{') {
                // Index loops only: the sanitizers' pointer checks inside string_view::find and compare are not
                // constant expressions under GCC.
                std::size_t close = i + 1;
                while (close < text.size() && text[close] != '}') {
                    ++close;
                }
                const bool plain = close == i + 1;
                const bool upperHex = close == i + 3 && text[i + 1] == ':' && text[i + 2] == 'X';
                if (close == text.size() || !(plain || upperHex)) {
                    throw "a template field is neither {} nor {:X}";
                }
                ++fields;
                i = close;
            } else if (text[i] == '}') {
                throw "a template has a lone closing brace";
            }
        }
        return fields;
    }

    // A name may be empty: it then inserts nothing.
    static consteval std::size_t operandFieldCount(std::string_view operands,
                                                   const std::array<std::string_view, 4>& names) {
        std::size_t fields = 0;
        std::size_t namesUsed = 0;
        for (char code : operands) {
            if (std::string_view("stdauiSTAJBCMNhIkcmnx").find(code) == std::string_view::npos) {
                throw "unknown operand code";
            }
            fields += code == 'm' ? 4 : 1;
            namesUsed += code == 'n' ? 1 : 0;
        }
        if (namesUsed > names.size()) {
            throw "a template uses more names than its row gives";
        }
        return fields;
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

// Fills a row's template from the instruction and the caller's texts.
std::string render(const Row& row, const Instruction& instruction, std::initializer_list<std::string_view> texts = {});

// Formats a one-operand comment such as "// Unhandled MMI0 instruction: function 0x{:X}".
std::string comment(fmt::format_string<uint32_t> text, uint32_t value);

// Whether a translator's statement is the comment it writes for an instruction it has no statement for: every such
// comment begins with "// Unhandled".
inline bool isUntranslated(std::string_view statement) { return statement.starts_with("// Unhandled"); }

// Renders a multiply row without its final " SET_GPR_S32(ctx, {}, (int32_t)result);", the form used when rd is 0.
std::string renderWithoutDestinationWrite(const Row& row, const Instruction& instruction);

// vf0 and vi0 hold (0, 0, 0, 1) and 0 on the machine whatever is written to them: a translation whose only effect
// would be a write to one of them is this comment instead.
inline constexpr std::string_view kVf0WriteIgnored = "// write to vf0 ignored, hardwired (0, 0, 0, 1)";
inline constexpr std::string_view kVi0WriteIgnored = "// write to vi0 ignored, hardwired zero";

// The four lane-mask values of a destination mask, in the order w, z, y, x.
std::array<int, 4> laneMask(uint8_t vectorField);

}  // namespace eegen::translate
