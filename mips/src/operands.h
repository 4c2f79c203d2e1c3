// Operand kinds of the instruction table: the bits each reads and the text it prints, known at compile time so
// that a row's operands print without a call or a branch per operand.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "table.h"

namespace orvane::mips::detail {

// Register names and other short operand texts, by the value of the kind's field.
using Name = FixedText<16>;

template <std::size_t Count>
constexpr std::array<Name, Count> names(const std::array<std::string_view, Count>& texts) {
    std::array<Name, Count> result{};
    for (std::size_t i = 0; i < Count; ++i) result[i].append(texts[i]);
    return result;
}

constexpr FixedText<8> decimalText(uint32_t value) {
    FixedText<8> text;
    if (value >= 10) text.append(decimalText(value / 10).view());
    char const digit = static_cast<char>('0' + value % 10);
    return text.append({&digit, 1});
}

constexpr FixedText<8> hexText(uint32_t value, std::size_t minDigits) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    FixedText<8> text;
    if (value >= 16 || minDigits > 1) text.append(hexText(value / 16, minDigits > 1 ? minDigits - 1 : 1).view());
    return text.append(kDigits.substr(value % 16, 1));
}

// prefix + 0..31 + suffix: "$f0".."$f31", "($vi0++)".."($vi31++)".
constexpr std::array<Name, 32> numberedNames(std::string_view prefix, std::string_view suffix = {}) {
    std::array<Name, 32> result{};
    for (uint32_t i = 0; i < 32; ++i) result[i].append(prefix).append(decimalText(i).view()).append(suffix);
    return result;
}

inline constexpr auto kGprNames = names<32>({
    "$zero", "$at", "$v0", "$v1", "$a0", "$a1", "$a2", "$a3", "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7",
    "$s0",   "$s1", "$s2", "$s3", "$s4", "$s5", "$s6", "$s7", "$t8", "$t9", "$k0", "$k1", "$gp", "$sp", "$fp", "$ra",
});

// jalr leaves its link register out when it is $ra.
inline constexpr auto kLinkNames = [] {
    auto result = kGprNames;
    result[31] = Name();
    return result;
}();

inline constexpr auto kCop0Names = names<32>({
    "Index",    "Random",   "EntryLo0",   "EntryLo1",   "Context",    "PageMask",   "Wired",    "Reserved07",
    "BadVaddr", "Count",    "EntryHi",    "Compare",    "Status",     "Cause",      "EPC",      "PRevID",
    "Config",   "LLAddr",   "WatchLo",    "WatchHi",    "XContext",   "Reserved21", "Reserved22", "Reserved23",
    "Reserved24", "Reserved25", "PErr",   "CacheErr",   "TagLo",      "TagHi",      "ErrorEPC", "Reserved31",
});

inline constexpr auto kDecimalNames = numberedNames("");
inline constexpr auto kFprNames = numberedNames("$f");
inline constexpr auto kCop2Names = numberedNames("$");
inline constexpr auto kFpControlNames = [] {
    auto result = numberedNames("$");
    result[31] = Name("$FpcCsr");
    return result;
}();
inline constexpr auto kVfNames = numberedNames("$vf");
inline constexpr auto kViNames = numberedNames("$vi");
inline constexpr auto kViAddressNames = numberedNames("($vi", ")");
inline constexpr auto kViPostIncNames = numberedNames("($vi", "++)");
inline constexpr auto kViPreDecNames = numberedNames("(--$vi", ")");

// A VU float register with a field letter, by register << 2 | field: "$vf0x".."$vf31w".
inline constexpr auto kVfFieldNames = [] {
    constexpr std::string_view kLetters = "xyzw";
    std::array<Name, 128> result{};
    for (uint32_t i = 0; i < 128; ++i) {
        result[i] = kVfNames[i >> 2];
        result[i].append(kLetters.substr(i & 3, 1));
    }
    return result;
}();

// The cache operation in the rt field: "0x00".."0x1F".
inline constexpr auto kCacheOpNames = [] {
    std::array<Name, 32> result{};
    for (uint32_t i = 0; i < 32; ++i) result[i].append("0x").append(hexText(i, 2).view());
    return result;
}();

// A five-bit two's complement immediate: "0x0".."0xF", "-0x10".."-0x1".
inline constexpr auto kVuImm5Names = [] {
    std::array<Name, 32> result{};
    for (uint32_t i = 0; i < 32; ++i)
        result[i].append(i < 16 ? "0x" : "-0x").append(hexText(i < 16 ? i : 32 - i, 1).view());
    return result;
}();

inline constexpr std::array<Name, 1> kZeroName = {Name("$zero")};
inline constexpr std::array<Name, 1> kAccName = {Name("$ACC")};
inline constexpr std::array<Name, 1> kIName = {Name("$I")};
inline constexpr std::array<Name, 1> kQName = {Name("$Q")};
inline constexpr std::array<Name, 1> kRName = {Name("$R")};

inline constexpr Key kNoField{0, 0};
inline constexpr Key kImm16Field{0, 16};

// A kind prints the name its field selects, or, without names, a number by its own case in printOperand.
struct OperandKind {
    Key field;                         // the bits the kind reads
    std::span<const Name> names = {};  // indexed by the field's value
    uint8_t numberWidth = 0;           // longest text of a kind without names
};

// Indexed by Operand; keep in the enum's order.
inline constexpr OperandKind kKinds[] = {
    {kNoField},                          // None
    {kRsField, kGprNames},               // Rs
    {kRtField, kGprNames},               // Rt
    {kRdField, kGprNames},               // Rd
    {kRdField, kLinkNames},              // RdUnlessRa
    {kNoField, kZeroName},               // ZeroReg
    {kSaField, kDecimalNames},           // Sa
    {kImm16Field, {}, 7},                // Imm16
    {kImm16Field, {}, 6},                // UImm16
    {{21, 5, 0, 16}, {}, 14},            // OffsetBase
    {kImm16Field, {}, 22},               // Branch16
    {{0, 26}, {}, 13},                   // Jump26
    {{6, 10}, {}, 4},                    // Code10
    {{6, 20}, {}, 10},                   // BreakCode
    {kSaField},                          // SyncType
    {kRtField, kCacheOpNames},           // CacheOp
    {kRdField, kCop0Names},              // Cop0Rd
    {kRdField, kFprNames},               // Fs
    {kRtField, kFprNames},               // Ft
    {kSaField, kFprNames},               // Fd
    {kRdField, kFpControlNames},         // FpControlRd
    {kRtField, kCop2Names},              // Cop2Rt
    {{0, 25}, {}, 9},                    // CopFunction
    {kRdField, kVfNames},                // VfS
    {kRtField, kVfNames},                // VfT
    {kSaField, kVfNames},                // VfD
    {{16, 5, 0, 2}, kVfFieldNames},      // VfTBc
    {{11, 5, 21, 2}, kVfFieldNames},     // VfSFsf
    {{16, 5, 23, 2}, kVfFieldNames},     // VfTFtf
    {kRdField, kViNames},                // ViS
    {kRtField, kViNames},                // ViT
    {kSaField, kViNames},                // ViD
    {kRdField, kViAddressNames},         // ViSAddr
    {kRdField, kViPostIncNames},         // ViSPostInc
    {kRtField, kViPostIncNames},         // ViTPostInc
    {kRdField, kViPreDecNames},          // ViSPreDec
    {kRtField, kViPreDecNames},          // ViTPreDec
    {kSaField, kVuImm5Names},            // VuImm5
    {{6, 15}, {}, 7},                    // VuImm15
    {kNoField, kAccName},                // VuAcc
    {kNoField, kIName},                  // VuI
    {kNoField, kQName},                  // VuQ
    {kNoField, kRName},                  // VuR
};
static_assert(std::size(kKinds) == static_cast<std::size_t>(Operand::VuR) + 1, "one kind per operand");
static_assert(
    [] {
        for (const OperandKind& kind : kKinds)
            if (!kind.names.empty() && kind.names.size() != kind.field.slots()) return false;
        return true;
    }(),
    "a kind with names has one per value of its field");

constexpr const OperandKind& kindOf(Operand operand) { return kKinds[static_cast<std::size_t>(operand)]; }

constexpr int32_t imm16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }

// One operand of a word, by its kind: the name its field selects, or a number by its own rule.
template <Operand operand>
[[gnu::always_inline]] inline void printKind(uint32_t word, uint32_t vram, TextWriter& out) {
    constexpr OperandKind kKind = kindOf(operand);
    if constexpr (!kKind.names.empty()) {
        out.put(kKind.names[kKind.field.of(word)]);
    } else if constexpr (operand == Operand::Imm16) {
        out.signedHex16(imm16(word));
    } else if constexpr (operand == Operand::UImm16) {
        out.put("0x");
        out.hex16(word & 0xFFFF);
    } else if constexpr (operand == Operand::OffsetBase) {
        out.signedHex16(imm16(word));
        out.put('(');
        out.put(kGprNames[kRsField.of(word)]);
        out.put(')');
    } else if constexpr (operand == Operand::Branch16) {
        out.put(". + 4 + (");
        out.signedHex16(imm16(word));
        out.put(" << 2)");
    } else if constexpr (operand == Operand::Jump26) {
        // The region of the delay slot; an address of 0 stands for an unknown one, taken as KSEG0.
        uint32_t const region = vram == 0 ? 0x80000000u : (vram + 4) & 0xF0000000u;
        out.put("func_");
        out.hex(region | kKind.field.of(word) << 2, 6);
    } else if constexpr (operand == Operand::Code10) {
        out.decimal(kKind.field.of(word));
    } else if constexpr (operand == Operand::BreakCode) {
        uint32_t const first = (word >> 16) & 0x3FF;
        uint32_t const second = (word >> 6) & 0x3FF;
        out.decimal(first);
        if (second != 0) {
            out.put(", ");
            out.decimal(second);
        }
    } else if constexpr (operand == Operand::CopFunction) {
        out.put("0x");
        out.hex(kKind.field.of(word));
    } else if constexpr (operand == Operand::VuImm15) {
        out.put("0x");
        out.hex(kKind.field.of(word) << 3);
    } else {
        static_assert(operand == Operand::None || operand == Operand::SyncType, "a kind without names needs its rule here");
    }
}

// A row's operands, separated by ", " (none after jalr's link register when it is left out).
template <OperandList kList>
char* printOperands(uint32_t word, uint32_t vram, char* const start) {
    TextWriter out(start);
    auto print = [&]<std::size_t... I>(std::index_sequence<I...>) {
        auto one = [&]<Operand operand>() {
            if constexpr (operand != Operand::None && operand != Operand::SyncType) {
                if (out.cursor() != start) out.put(", ");
                printKind<operand>(word, vram, out);
            }
        };
        (one.template operator()<kList[I]>(), ...);
    };
    print(std::make_index_sequence<kList.size()>());
    return out.cursor();
}

}  // namespace orvane::mips::detail
