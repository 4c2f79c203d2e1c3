// Operand kinds of the instruction table: the bits each reads and the text it prints.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "table.h"

namespace orvane::mips::detail {
namespace {

constexpr std::array<std::string_view, 32> kGprNames = {
    "$zero", "$at", "$v0", "$v1", "$a0", "$a1", "$a2", "$a3", "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7",
    "$s0",   "$s1", "$s2", "$s3", "$s4", "$s5", "$s6", "$s7", "$t8", "$t9", "$k0", "$k1", "$gp", "$sp", "$fp", "$ra",
};

constexpr std::array<std::string_view, 32> kCop0Names = {
    "Index",    "Random",   "EntryLo0",   "EntryLo1",   "Context",    "PageMask",   "Wired",    "Reserved07",
    "BadVaddr", "Count",    "EntryHi",    "Compare",    "Status",     "Cause",      "EPC",      "PRevID",
    "Config",   "LLAddr",   "WatchLo",    "WatchHi",    "XContext",   "Reserved21", "Reserved22", "Reserved23",
    "Reserved24", "Reserved25", "PErr",   "CacheErr",   "TagLo",      "TagHi",      "ErrorEPC", "Reserved31",
};

// VU field letters, indexed by a 2-bit field selector.
constexpr std::array<char, 4> kFieldLetters = {'x', 'y', 'z', 'w'};

// Instruction fields.
constexpr uint32_t field(uint32_t word, int shift, int width) { return (word >> shift) & ((1u << width) - 1); }
constexpr uint32_t rs(uint32_t word) { return field(word, 21, 5); }
constexpr uint32_t rt(uint32_t word) { return field(word, 16, 5); }
constexpr uint32_t rd(uint32_t word) { return field(word, 11, 5); }
constexpr uint32_t sa(uint32_t word) { return field(word, 6, 5); }
constexpr int32_t imm16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }

constexpr uint32_t kRsBits = 0x03E00000;
constexpr uint32_t kRtBits = 0x001F0000;
constexpr uint32_t kRdBits = 0x0000F800;
constexpr uint32_t kSaBits = 0x000007C0;
constexpr uint32_t kImmBits = 0x0000FFFF;

// How a kind prints: by its own case below, as a prefix and the number in its bits, as fixed text, or as a
// VU integer register between an addressing prefix and suffix.
enum class Style : uint8_t { Own, Numbered, Fixed, ViAddress };

struct OperandKind {
    uint32_t bits;
    uint8_t maxWidth;
    Style style = Style::Own;
    std::string_view text = {};   // the prefix of a numbered or address kind, the text of a fixed one
    std::string_view after = {};  // the suffix of an address kind
};

// Indexed by Operand; keep in the enum's order.
constexpr OperandKind kKinds[] = {
    {0, 0},                                       // None
    {kRsBits, 5},                                 // Rs
    {kRtBits, 5},                                 // Rt
    {kRdBits, 5},                                 // Rd
    {kRdBits, 5},                                 // RdUnlessRa
    {0, 5, Style::Fixed, "$zero"},                // ZeroReg
    {kSaBits, 2},                                 // Sa
    {kImmBits, 7},                                // Imm16
    {kImmBits, 6},                                // UImm16
    {kRsBits | kImmBits, 14},                     // OffsetBase
    {kImmBits, 22},                               // Branch16
    {0x03FFFFFF, 13},                             // Jump26
    {0x0000FFC0, 4},                              // Code10
    {0x03FFFFC0, 10},                             // BreakCode
    {kSaBits, 0},                                 // SyncType
    {kRtBits, 4},                                 // CacheOp
    {kRdBits, 10},                                // Cop0Rd
    {kRdBits, 4, Style::Numbered, "$f"},          // Fs
    {kRtBits, 4, Style::Numbered, "$f"},          // Ft
    {kSaBits, 4, Style::Numbered, "$f"},          // Fd
    {kRdBits, 7},                                 // FpControlRd
    {kRtBits, 3, Style::Numbered, "$"},           // Cop2Rt
    {0x01FFFFFF, 9},                              // CopFunction
    {kRdBits, 5, Style::Numbered, "$vf"},         // VfS
    {kRtBits, 5, Style::Numbered, "$vf"},         // VfT
    {kSaBits, 5, Style::Numbered, "$vf"},         // VfD
    {kRtBits | 0x00000003, 6},                    // VfTBc
    {kRdBits | 0x00600000, 6},                    // VfSFsf
    {kRtBits | 0x01800000, 6},                    // VfTFtf
    {kRdBits, 5, Style::Numbered, "$vi"},         // ViS
    {kRtBits, 5, Style::Numbered, "$vi"},         // ViT
    {kSaBits, 5, Style::Numbered, "$vi"},         // ViD
    {kRdBits, 7, Style::ViAddress, "(", ")"},     // ViSAddr
    {kRdBits, 9, Style::ViAddress, "(", "++)"},   // ViSPostInc
    {kRtBits, 9, Style::ViAddress, "(", "++)"},   // ViTPostInc
    {kRdBits, 9, Style::ViAddress, "(--", ")"},   // ViSPreDec
    {kRtBits, 9, Style::ViAddress, "(--", ")"},   // ViTPreDec
    {kSaBits, 5},                                 // VuImm5
    {0x001FFFC0, 7},                              // VuImm15
    {0, 4, Style::Fixed, "$ACC"},                 // VuAcc
    {0, 2, Style::Fixed, "$I"},                   // VuI
    {0, 2, Style::Fixed, "$Q"},                   // VuQ
    {0, 2, Style::Fixed, "$R"},                   // VuR
};
static_assert(std::size(kKinds) == static_cast<std::size_t>(Operand::VuR) + 1, "one kind per operand");

void vf(TextWriter& out, uint32_t reg) {
    out.put("$vf");
    out.decimal(reg);
}

void vi(TextWriter& out, uint32_t reg) {
    out.put("$vi");
    out.decimal(reg);
}

}  // namespace

uint32_t operandBits(Operand operand) { return kKinds[static_cast<std::size_t>(operand)].bits; }

std::size_t operandMaxWidth(Operand operand) { return kKinds[static_cast<std::size_t>(operand)].maxWidth; }

void TextWriter::put(std::string_view text) {
    std::memcpy(cursor_, text.data(), text.size());
    cursor_ += text.size();
}

void TextWriter::decimal(uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) put(digits[--count]);
}

// "00" to "FF": two digits per lookup.
constexpr std::array<char, 512> kHexPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kDigits[byte >> 4];
        pairs[2 * byte + 1] = kDigits[byte & 0xF];
    }
    return pairs;
}();

void TextWriter::hex(uint32_t value, int minDigits) {
    int const significant = (32 - std::countl_zero(value) + 3) / 4;
    int left = std::max(significant, minDigits);
    cursor_ += left;
    char* out = cursor_;
    for (; left >= 2; left -= 2, value >>= 8) {
        out -= 2;
        std::memcpy(out, &kHexPairs[2 * (value & 0xFF)], 2);
    }
    if (left == 1) *--out = kHexPairs[2 * (value & 0xF) + 1];
}

void TextWriter::signedHex(int32_t value) {
    if (value < 0) put('-');
    put("0x");
    hex(value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
}

void TextWriter::padTo(std::size_t column) {
    if (size() >= column) return;
    std::memset(cursor_, ' ', column - size());
    cursor_ = begin_ + column;
}

bool printOperand(Operand operand, uint32_t word, uint32_t vram, TextWriter& out) {
    const OperandKind& kind = kKinds[static_cast<std::size_t>(operand)];
    if (kind.style == Style::Numbered) {
        out.put(kind.text);
        out.decimal((word & kind.bits) >> std::countr_zero(kind.bits));
        return true;
    }
    if (kind.style == Style::Fixed) {
        out.put(kind.text);
        return true;
    }
    if (kind.style == Style::ViAddress) {
        out.put(kind.text);
        vi(out, (word & kind.bits) >> std::countr_zero(kind.bits));
        out.put(kind.after);
        return true;
    }
    switch (operand) {
    case Operand::None:
    case Operand::SyncType:
        return false;
    default:  // the kinds of the other styles, printed above
        break;
    case Operand::Rs:
        out.put(kGprNames[rs(word)]);
        return true;
    case Operand::Rt:
        out.put(kGprNames[rt(word)]);
        return true;
    case Operand::Rd:
        out.put(kGprNames[rd(word)]);
        return true;
    case Operand::RdUnlessRa:
        if (rd(word) == 31) return false;
        out.put(kGprNames[rd(word)]);
        return true;
    case Operand::Sa:
        out.decimal(sa(word));
        return true;
    case Operand::Imm16:
        out.signedHex(imm16(word));
        return true;
    case Operand::UImm16:
        out.put("0x");
        out.hex(word & 0xFFFF);
        return true;
    case Operand::OffsetBase:
        out.signedHex(imm16(word));
        out.put('(');
        out.put(kGprNames[rs(word)]);
        out.put(')');
        return true;
    case Operand::Branch16:
        out.put(". + 4 + (");
        out.signedHex(imm16(word));
        out.put(" << 2)");
        return true;
    case Operand::Jump26: {
        // The region of the delay slot; an address of 0 stands for an unknown one, taken as KSEG0.
        uint32_t const region = vram == 0 ? 0x80000000u : (vram + 4) & 0xF0000000u;
        out.put("func_");
        out.hex(region | (word & 0x03FFFFFF) << 2, 6);
        return true;
    }
    case Operand::Code10:
        out.decimal(field(word, 6, 10));
        return true;
    case Operand::BreakCode:
        out.decimal(field(word, 16, 10));
        if (field(word, 6, 10) != 0) {
            out.put(", ");
            out.decimal(field(word, 6, 10));
        }
        return true;
    case Operand::CacheOp:
        out.put("0x");
        out.hex(rt(word), 2);
        return true;
    case Operand::Cop0Rd:
        out.put(kCop0Names[rd(word)]);
        return true;
    case Operand::FpControlRd:
        if (rd(word) == 31) {
            out.put("$FpcCsr");
        } else {
            out.put('$');
            out.decimal(rd(word));
        }
        return true;
    case Operand::CopFunction:
        out.put("0x");
        out.hex(word & 0x01FFFFFF);
        return true;
    case Operand::VfTBc:
        vf(out, rt(word));
        out.put(kFieldLetters[word & 3]);
        return true;
    case Operand::VfSFsf:
        vf(out, rd(word));
        out.put(kFieldLetters[field(word, 21, 2)]);
        return true;
    case Operand::VfTFtf:
        vf(out, rt(word));
        out.put(kFieldLetters[field(word, 23, 2)]);
        return true;
    case Operand::VuImm5:
        // Five-bit two's complement.
        out.signedHex(static_cast<int32_t>(sa(word) ^ 0x10) - 0x10);
        return true;
    case Operand::VuImm15:
        out.put("0x");
        out.hex(field(word, 6, 15) << 3);
        return true;
    }
    return false;
}

}  // namespace orvane::mips::detail
