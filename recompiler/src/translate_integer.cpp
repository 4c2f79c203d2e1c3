// Translation of the primary opcodes (immediates, loads, stores) and of the SPECIAL and REGIMM groups.
#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "formatted_text.h"
#include "mips/facts.h"
#include "translate_support.h"

namespace eegen {

namespace {

using translate::comment;
using translate::render;
using translate::Row;

// How a primary-opcode row reaches guest memory.
enum class Access : uint8_t {
    None,            // the row is the whole statement
    Load,            // the row wraps the read expression over the address expression
    Store,           // the row is the value text of a write to the address expression
    StoreWrapped,    // the row wraps a write of "bits" to the address expression
    UnalignedLoad,   // the row reads through the read expression over "aligned_addr"
    UnalignedStore,  // the row reads and writes "aligned_addr" through both expressions
};

// Pairs a text template with the way its memory operand is reached. The defaults matter: a row
// that gives only a template is emitted as a complete statement, so every row that relies on the
// read or write expression must name its access and width.
struct PrimaryRow {
    Row row;
    Access access = Access::None;
    unsigned width = 0;  // bits moved by a memory row
};

// Shared by the eight conditional branch opcodes, ordinary and likely. The row only leaves a
// marker in the output; the jump itself is not produced from this table.
constexpr std::string_view kBranchComment = "// Likely branch instruction at 0x{:X} - Handled by branch logic";

// A quadword access ignores the low four address bits, as the R5900 does for LQ, SQ, LQC2 and SQC2.
constexpr unsigned kQuadword = 128;

// Indexed by the six-bit primary opcode. The second string of a row holds one letter per
// placeholder, in order: "sit" fills a source register, the immediate, then the target register.
// An "x" takes the next expression that translatePrimary passes in. Doubled braces come out as
// single ones, and each {SET_...} opens a call that the template must close with its own ")". An
// opcode without an entry keeps an empty row and is reported as unhandled.
constexpr std::array<PrimaryRow, 64> kPrimary = [] {
    std::array<PrimaryRow, 64> t{};
    t[2] = {{"// J 0x{:X} - Handled by branch logic", "J"}};
    t[3] = {{"// JAL 0x{:X} - Handled by branch logic", "J"}};
    for (unsigned op : {4u, 5u, 6u, 7u, 20u, 21u, 22u, 23u}) {
        t[op] = {{kBranchComment, "A"}};
    }
    // The register write sits in the else branch, so an overflowing ADDI raises the exception and
    // leaves the target register as it was.
    t[8] = {{"{{ uint32_t tmp; bool ov; ADD32_OV({U32}, (int32_t){}, tmp, ov); if (ov) "
             "runtime->SignalException(ctx, EXCEPTION_INTEGER_OVERFLOW); else {SET_S32}(int32_t)tmp); }}",
             "sit"}};
    t[9] = {{"{SET_S32}(int32_t)ADD32({U32}, {}));", "tsi"}};
    t[10] = {{"{SET_U64}((int64_t){S64} < (int64_t)(int32_t){}) ? 1 : 0);", "tsi"}};
    // The immediate is sign-extended first and only then compared as unsigned. An immediate of -1
    // therefore becomes 0xFFFFFFFFFFFFFFFF, and each other source value compares below it.
    t[11] = {{"{SET_U64}((uint64_t){U64} < (uint64_t)(int64_t)(int32_t){}) ? 1 : 0);", "tsi"}};
    // The logical immediates are zero-extended, unlike the arithmetic ones, hence the "u" operand
    // and the uint16_t cast. ANDI thus clears the bits above 15, while ORI and XORI leave them
    // unchanged.
    t[12] = {{"{SET_U64}{U64} & (uint64_t)(uint16_t){});", "tsu"}};
    t[13] = {{"{SET_U64}{U64} | (uint64_t)(uint16_t){});", "tsu"}};
    t[14] = {{"{SET_U64}{U64} ^ (uint64_t)(uint16_t){});", "tsu"}};
    // The shift is done in uint32_t and the result is then taken as signed, so an immediate of
    // 0x8000 gives 0x80000000, a negative word.
    t[15] = {{"{SET_S32}(int32_t)((uint32_t){} << 16));", "tu"}};
    // DADDI and DADDIU add in uint64_t: a signed 64-bit overflow would be undefined behaviour in the emitted C++.
    t[24] = {{"{{ uint64_t src = {U64}; uint64_t imm = (uint64_t)(int64_t)(int32_t){}; uint64_t res = src "
              "+ imm; if ((~(src ^ imm) & (src ^ res)) >> 63)     runtime->SignalException(ctx, "
              "EXCEPTION_INTEGER_OVERFLOW); else {SET_U64}res); }}",
              "sit"}};
    t[25] = {{"{SET_U64}{U64} + (uint64_t)(int64_t)(int32_t){});", "tsi"}};
    // LDL fills the register from its top byte downwards. With offset 3 the shift is 32 and
    // keepMask is 0xFFFFFFFF: bytes 0 to 3 of the doubleword land in the upper half and the lower
    // half of the register survives. With offset 7 the shift is 0 and the whole register is
    // replaced.
    t[26] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~7u; uint32_t offset = "
              "addr & 7u; uint64_t mem = {}; uint32_t shift = (7u - offset) << 3; uint64_t keepMask = (shift == 0) ? "
              "0ull : ((1ull << shift) - 1ull); {SET_U64}({U64} & keepMask) | (mem << "
              "shift)); }}",
              "sixtt"},
             Access::UnalignedLoad, 64};
    // LDR fills the register from its lowest byte upwards. With offset 3 the shift is 24 and
    // keepMask covers the top three bytes, so the five bytes at offsets 3 to 7 land at the bottom.
    // Offset 0 needs its own case because the mask would otherwise be shifted by 64, which is
    // undefined for a 64-bit value.
    t[27] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~7u; uint32_t offset = "
              "addr & 7u; uint64_t mem = {}; uint32_t shift = offset << 3; uint64_t keepMask = (offset == 0) ? 0ull "
              ": (0xFFFFFFFFFFFFFFFFull << ((8u - offset) << 3)); {SET_U64}({U64} & "
              "keepMask) | (mem >> shift)); }}",
              "sixtt"},
             Access::UnalignedLoad, 64};
    t[30] = {{"{SET_VEC}{});", "tx"}, Access::Load, kQuadword};
    t[31] = {{"{VEC}", "t"}, Access::Store, kQuadword};
    t[32] = {{"{SET_S32}(int8_t){});", "tx"}, Access::Load, 8};
    t[33] = {{"{SET_S32}(int16_t){});", "tx"}, Access::Load, 16};
    // LWL is the word form of the left load. With offset 1 the shift is 16 and keepMask is 0xFFFF,
    // so memory bytes 0 and 1 become the upper half of the word. The merged word is written as
    // signed for every offset.
    t[34] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~3u; uint32_t offset = "
              "addr & 3u; uint32_t mem = {}; uint32_t shift = (3u - offset) << 3; uint32_t keepMask = (shift == 0) ? "
              "0u : ((1u << shift) - 1u); uint32_t merged = ({U32} & keepMask) | (mem << shift); "
              "{SET_S32}(int32_t)merged); }}",
              "sixtt"},
             Access::UnalignedLoad, 32};
    t[35] = {{"{SET_S32}(int32_t){});", "tx"}, Access::Load, 32};
    t[36] = {{"{SET_U32}(uint8_t){});", "tx"}, Access::Load, 8};
    t[37] = {{"{SET_U32}(uint16_t){});", "tx"}, Access::Load, 16};
    // LWR with offset 1 shifts by 8 and keeps 0xFF000000 of the old word. The upper 32 bits of the
    // register are preserved unless the offset is 0; then the full word has been loaded and is
    // sign-extended. The offset test on keepMask also avoids an undefined shift by 32.
    t[38] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~3u; uint32_t offset = "
              "addr & 3u; uint32_t mem = {}; uint32_t shift = offset << 3; uint32_t keepMask = (offset == 0) ? 0u : "
              "(0xFFFFFFFFu << ((4u - offset) << 3)); uint32_t merged32 = ({U32} & keepMask) | (mem >> "
              "shift); uint64_t merged64 = ({U64} & 0xFFFFFFFF00000000ull) | (uint64_t)merged32; if "
              "(offset == 0) merged64 = (uint64_t)(int64_t)(int32_t)merged32; {SET_U64}merged64); }}",
              "sixttt"},
             Access::UnalignedLoad, 32};
    t[39] = {{"{SET_U32}{});", "tx"}, Access::Load, 32};
    t[40] = {{"(uint8_t){U32}", "t"}, Access::Store, 8};
    t[41] = {{"(uint16_t){U32}", "t"}, Access::Store, 16};
    // SWL reads the aligned word, replaces part of it and writes it back. With offset 1 the shift
    // is 16 and the mask 0xFFFF: the upper half of the register goes to bytes 0 and 1, and bytes 2
    // and 3 keep their old content.
    t[42] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~3u; uint32_t offset = "
              "addr & 3u; uint32_t shift = (3u - offset) << 3; uint32_t mask = 0xFFFFFFFFu >> shift; uint32_t "
              "old_data = {}; uint32_t val = {U32}; uint32_t new_data = (old_data & ~mask) | ((val >> "
              "shift) & mask); {}; }}",
              "sixtx"},
             Access::UnalignedStore, 32};
    t[43] = {{"{U32}", "t"}, Access::Store, 32};
    t[44] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~7u; uint32_t offset = "
              "addr & 7u; uint32_t shift = (7u - offset) << 3; uint64_t mask = 0xFFFFFFFFFFFFFFFFull >> shift; "
              "uint64_t old_data = {}; uint64_t val = {U64}; uint64_t new_data = (old_data & ~mask) | "
              "((val >> shift) & mask); {}; }}",
              "sixtx"},
             Access::UnalignedStore, 64};
    // SDR is the mirror of SDL. With offset 3 the shift is 24, so the low five bytes of the
    // register go to bytes 3 to 7 and the first three bytes of the doubleword are written back
    // unchanged.
    t[45] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~7u; uint32_t offset = "
              "addr & 7u; uint32_t shift = offset << 3; uint64_t mask = 0xFFFFFFFFFFFFFFFFull << shift; uint64_t "
              "old_data = {}; uint64_t val = {U64}; uint64_t new_data = (old_data & ~mask) | ((val << "
              "shift) & mask); {}; }}",
              "sixtx"},
             Access::UnalignedStore, 64};
    // SWR with offset 1 uses the mask 0xFFFFFF00: the low three bytes of the register go to bytes
    // 1 to 3, and byte 0 keeps its old value.
    t[46] = {{"{{ uint32_t addr = ADD32({U32}, {}); uint32_t aligned_addr = addr & ~3u; uint32_t offset = "
              "addr & 3u; uint32_t shift = offset << 3; uint32_t mask = 0xFFFFFFFFu << shift; uint32_t old_data = "
              "{}; uint32_t val = {U32}; uint32_t new_data = (old_data & ~mask) | ((val << shift) & "
              "mask); {}; }}",
              "sixtx"},
             Access::UnalignedStore, 32};
    t[47] = {{"// CACHE instruction (ignored)", ""}};
    // LL spells out its own READ32 and has no access kind, so it does not pass through
    // readExpression. The address is held in a local before the register write, which keeps lladdr
    // right even when the base and target registers are the same.
    t[48] = {{"{{ uint32_t addr = ADD32({U32}, {}); {SET_S32}(int32_t)READ32(addr)); "
              "ctx->llbit = 1; ctx->lladdr = addr; }}",
              "sit"}};
    // The bits are copied with memcpy because a cast would convert the integer's value instead of
    // keeping its bit pattern.
    t[49] = {{"{{ uint32_t bits = {}; float f; std::memcpy(&f, &bits, sizeof(f)); ctx->f[{}] = f; }}", "xt"},
             Access::Load, 32};
    t[51] = {{"// PREF instruction (ignored)", ""}};
    t[54] = {{"ctx->vu0_vf[{}] = _mm_castsi128_ps({});", "tx"}, Access::Load, kQuadword};
    t[55] = {{"{SET_U64}{});", "tx"}, Access::Load, 64};
    // SC stores only while the link is set for the same address. The store comes before the
    // register write, since the target register supplies the value and then receives the 1 or 0
    // result. Both outcomes clear the link, so a second SC without a new LL fails.
    t[56] = {{"{{ uint32_t addr = ADD32({U32}, {}); if (ctx->llbit && ctx->lladdr == addr) {{ "
              "WRITE32(addr, {U32}); {SET_S32}1); }} else {{ {SET_S32}0); }} "
              "ctx->llbit = 0; ctx->lladdr = 0; }}",
              "sittt"}};
    // The value needs statements of its own before the write, so the row wraps the write and hands
    // it over in the local named "bits", the name translatePrimary puts into the expression.
    t[57] = {{"{{ float f = ctx->f[{}]; uint32_t bits; std::memcpy(&bits, &f, sizeof(bits)); {}; }}", "tx"},
             Access::StoreWrapped, 32};
    t[62] = {{"_mm_castps_si128(ctx->vu0_vf[{}])", "t"}, Access::Store, kQuadword};
    t[63] = {{"{U64}", "t"}, Access::Store, 64};
    return t;
}();

// MIPS I to III add LDC1 and SDC1, which move a double between memory and a register pair; the R5900 lacks them.
constexpr std::array<PrimaryRow, 64> kPrimaryMips = [] {
    // Starting from a copy keeps the shared opcodes identical in both tables; only rows 53 and 61
    // are added.
    std::array<PrimaryRow, 64> t = kPrimary;
    t[53] = {{"{{ uint64_t bits = {}; double d; std::memcpy(&d, &bits, sizeof(d)); SET_FPU_D(ctx, {}, d); }}", "xt"},
             Access::Load, 64};
    t[61] = {{"{{ double d = FPU_D(ctx, {}); uint64_t bits; std::memcpy(&bits, &d, sizeof(bits)); {}; }}", "tx"},
             Access::StoreWrapped, 64};
    return t;
}();

const std::array<PrimaryRow, 64>& primaryRows(InstructionSet set) {
    // Every instruction set other than R5900 gets the table with the double loads and stores.
    return set == InstructionSet::R5900 ? kPrimary : kPrimaryMips;
}

// A double named by an odd register is a reserved instruction on the FPU's 32-bit registers, as qemu has it too.
bool namesOddPair(const Instruction& instruction) {
    namespace mips = orvane::mips;
    // Bit n stands for register n, and 0xA is binary 1010, so the mask selects registers 1, 3, 5
    // and so on up to 31.
    constexpr uint32_t kOddRegisters = 0xAAAAAAAAu;
    // Only the operands listed as pairs are tested, so an odd register used for a single does not
    // count. One odd pair among several is enough.
    return (mips::registersOf(instruction.raw, mips::factsOf(instruction.raw).fprPairs) & kOddRegisters) != 0;
}

constexpr uint32_t kAddi = 8;
constexpr uint32_t kAddiu = 9;
constexpr uint32_t kLqc2 = 54;
// These two are SPECIAL function codes, unlike the constants above: as primary opcodes, 24 and 25
// are DADDI and DADDIU.
constexpr uint32_t kMult = 24;
constexpr uint32_t kMultu = 25;

constexpr std::string_view kUnhandledOpcode = "// Unhandled opcode: 0x{:X}";

// Indexed by the function field. Variable shifts mask their count because C++ leaves a shift by
// the full width or more undefined. Functions 60, 62 and 63 add 32, as the shift field holds only
// 0 to 31. DIV treats INT32_MIN by -1 apart, since that quotient overflows in C++. Dividing -7 by
// 2 gives LO = -3 and HI = -1; dividing -7 by 0 gives LO = 1 and HI = -7, while 7 by 0 gives LO
// all ones and HI = 7.
constexpr translate::Table<64> kSpecial = translate::makeTable<64>({
    {0, {"{SET_S32}(int32_t)SLL32({U32}, {}));", "dta"}},
    {2, {"{SET_S32}(int32_t)SRL32({U32}, {}));", "dta"}},
    {3, {"{SET_S32}SRA32({S32}, {}));", "dta"}},
    {4, {"{SET_S32}(int32_t)SLL32({U32}, {U32} & 0x1F));", "dts"}},
    {6, {"{SET_S32}(int32_t)SRL32({U32}, {U32} & 0x1F));", "dts"}},
    {7, {"{SET_S32}SRA32({S32}, {U32} & 0x1F));", "dts"}},
    {8, {"// JR ${} - Handled by branch logic", "s"}},
    {9, {"// JALR ${}, ${} - Handled by branch logic", "ds"}},
    {10, {"if ({U64} == 0) {SET_VEC}{VEC});", "tds"}},
    {11, {"if ({U64} != 0) {SET_VEC}{VEC});", "tds"}},
    {12, {"runtime->handleSyscall(rdram, ctx, 0x{:X}u);", "C"}},
    {13, {"runtime->handleBreak(rdram, ctx);", ""}},
    {15, {"// SYNC instruction - memory barrier\n// In recompiled code, we don't need explicit memory barriers", ""}},
    {16, {"{SET_U64}ctx->hi);", "d"}},
    {17, {"ctx->hi = {U64};", "s"}},
    {18, {"{SET_U64}ctx->lo);", "d"}},
    {19, {"ctx->lo = {U64};", "s"}},
    {20, {"{SET_U64}{U64} << ({U32} & 0x3F));", "dts"}},
    {22, {"{SET_U64}{U64} >> ({U32} & 0x3F));", "dts"}},
    {23, {"{SET_S64}{S64} >> ({U32} & 0x3F));", "dts"}},
    {24, {"{{ int64_t result = (int64_t){S32} * (int64_t){S32}; ctx->lo = "
          "(uint64_t)(int64_t)(int32_t)result; ctx->hi = (uint64_t)(int64_t)(int32_t)(result >> 32); "
          "{SET_S32}(int32_t)result); }}",
          "std"}},
    {25, {"{{ uint64_t result = (uint64_t){U32} * (uint64_t){U32}; ctx->lo = "
          "(uint64_t)(int64_t)(int32_t)result; ctx->hi = (uint64_t)(int64_t)(int32_t)(result >> 32); "
          "{SET_S32}(int32_t)result); }}",
          "std"}},
    {26, {"{{ int32_t divisor = {S32};    int32_t dividend = {S32};    if (divisor != 0) {{   "
          "     if (divisor == -1 && dividend == INT32_MIN) {{            ctx->lo = (uint64_t)(int64_t)INT32_MIN; "
          "ctx->hi = 0;        }} else {{            ctx->lo = (uint64_t)(int64_t)(dividend / divisor);            "
          "ctx->hi = (uint64_t)(int64_t)(dividend % divisor);        }}    }} else {{        ctx->lo = (dividend < "
          "0) ? 1ull : 0xFFFFFFFFFFFFFFFFull; ctx->hi = (uint64_t)(int64_t)dividend;    }} }}",
          "ts"}},
    {27, {"{{ uint32_t divisor = {U32}; if (divisor != 0) {{ ctx->lo = (uint64_t)(int64_t)(int32_t)({U32}"
          " / divisor); ctx->hi = (uint64_t)(int64_t)(int32_t)({U32} % divisor); }} else {{ "
          "ctx->lo = 0xFFFFFFFFFFFFFFFFull; ctx->hi = (uint64_t)(int64_t)(int32_t){U32:tight}; }} }}",
          "tsss"}},
    {32, {"{{     int32_t rs_val = {S32};     int32_t rt_val = {S32};     int64_t result = "
          "(int64_t)rs_val + (int64_t)rt_val;     if (result > INT32_MAX || result < INT32_MIN) {{         "
          "runtime->SignalException(ctx, EXCEPTION_INTEGER_OVERFLOW);     }} else {{         {SET_S32}"
          "(int32_t)result);     }} }}",
          "std"}},
    {33, {"{SET_S32}(int32_t)ADD32({U32}, {U32}));", "dst"}},
    {34, {"{{ uint32_t tmp; bool ov; SUB32_OV({U32}, {U32}, tmp, ov); if (ov) "
          "runtime->SignalException(ctx, EXCEPTION_INTEGER_OVERFLOW); else {SET_S32}(int32_t)tmp); }}",
          "std"}},
    {35, {"{SET_S32}(int32_t)SUB32({U32}, {U32}));", "dst"}},
    {36, {"{SET_U64}{U64} & {U64});", "dst"}},
    {37, {"{SET_U64}{U64} | {U64});", "dst"}},
    {38, {"{SET_U64}{U64} ^ {U64});", "dst"}},
    {39, {"{SET_U64}~({U64} | {U64}));", "dst"}},
    {40, {"{SET_U32}ctx->sa);", "d"}},
    {41, {"ctx->sa = {U32} & 0x7F;", "s"}},
    {42, {"{SET_U64}((int64_t){S64} < (int64_t){S64}) ? 1 : 0);", "dst"}},
    {43, {"{SET_U64}((uint64_t){U64} < (uint64_t){U64}) ? 1 : 0);", "dst"}},
    // DADD and DSUB compute in uint64_t and test the overflow on the bits: a signed overflow would be undefined.
    {44, {"{{ uint64_t a = {U64}; uint64_t b = {U64}; uint64_t r = a + b; if ((~(a ^ b) & (a ^ "
          "r)) >> 63) runtime->SignalException(ctx, EXCEPTION_INTEGER_OVERFLOW); else {SET_U64}r); }}",
          "std"}},
    {45, {"{SET_U64}(uint64_t){U64} + (uint64_t){U64});", "dst"}},
    {46, {"{{ uint64_t a = {U64}; uint64_t b = {U64}; uint64_t r = a - b; if (((a ^ b) & (a ^ "
          "r)) >> 63) runtime->SignalException(ctx, EXCEPTION_INTEGER_OVERFLOW); else {SET_U64}r); }}",
          "std"}},
    {47, {"{SET_U64}{U64} - {U64});", "dst"}},
    {48, {"if ({S64} >= {S64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {49, {"if ({U64} >= {U64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {50, {"if ({S64} < {S64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {51, {"if ({U64} < {U64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {52, {"if ({U64} == {U64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {54, {"if ({U64} != {U64}) {{ runtime->handleTrap(rdram, ctx); }}", "st"}},
    {56, {"{SET_U64}{U64} << {});", "dta"}},
    {58, {"{SET_U64}{U64} >> {});", "dta"}},
    {59, {"{SET_S64}{S64} >> {});", "dta"}},
    {60, {"{SET_U64}{U64} << (32 + {}));", "dta"}},
    {62, {"{SET_U64}{U64} >> (32 + {}));", "dta"}},
    {63, {"{SET_S64}{S64} >> (32 + {}));", "dta"}},
});

constexpr std::string_view kRegimmBranch = "// REGIMM branch instruction to 0x{:X} - Handled by branch logic";

// Indexed by the rt field, which selects the operation in this group. The trap rows sign-extend
// the immediate even for unsigned comparisons. Rows 24 and 25 turn a byte or halfword count into
// bits: with a register value of 5 and an immediate of 3 the XOR gives 6, so sa becomes 48 for
// bytes and 96 for halfwords.
constexpr translate::Table<32> kRegimm = translate::makeTable<32>({
    {0, {kRegimmBranch, "B"}},
    {1, {kRegimmBranch, "B"}},
    {2, {kRegimmBranch, "B"}},
    {3, {kRegimmBranch, "B"}},
    {8, {"if ({S64} >= (int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {9, {"if ({U64} >= (uint64_t)(int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {10, {"if ({S64} < (int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {11, {"if ({U64} < (uint64_t)(int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {12, {"if ({S64} == (int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {14, {"if ({S64} != (int64_t)(int32_t){}) {{ runtime->handleTrap(rdram, ctx); }}", "si"}},
    {16, {kRegimmBranch, "B"}},
    {17, {kRegimmBranch, "B"}},
    {18, {kRegimmBranch, "B"}},
    {19, {kRegimmBranch, "B"}},
    {24, {"ctx->sa = (({U32} ^ (uint32_t){}) & 0xF) << 3;", "si"}},
    {25, {"ctx->sa = (({U32} ^ (uint32_t){}) & 0x7) << 4;", "si"}},
});

// Quadword accesses are aligned here, so loads and stores both get it without any masking in their
// rows. A sum of 0x101F becomes 0x1010.
std::string addressExpression(const Instruction& instruction, unsigned width, EmissionMode mode) {
    static constexpr Row kAddress{"ADD32({U32}, {})", "si"};
    static constexpr Row kQuadwordAddress{"(ADD32({U32}, {}) & ~0xFu)", "si"};
    return render(width == kQuadword ? kQuadwordAddress : kAddress, instruction, mode);
}

// The width is pasted into the function name: 16 gives READ16(address) for ordinary memory and
// runtime->Load16(rdram, ctx, address) for a memory-mapped register.
std::string readExpression(const Instruction& instruction, unsigned width, std::string_view address) {
    return instruction.isMmio ? formatted(FMT_COMPILE("runtime->Load{}(rdram, ctx, {})"), width, address)
                              : formatted(FMT_COMPILE("READ{}({})"), width, address);
}

// Returns an expression without a semicolon. The plain store adds one in translatePrimary, while
// the wrapping templates carry it themselves after their last placeholder.
std::string writeExpression(const Instruction& instruction, unsigned width, std::string_view address,
                            std::string_view value) {
    return instruction.isMmio ? formatted(FMT_COMPILE("runtime->Store{}(rdram, ctx, {}, {})"), width, address, value)
                              : formatted(FMT_COMPILE("WRITE{}({}, {})"), width, address, value);
}

// ADDI and ADDIU to $zero change nothing: their statement is a comment.
bool discardsImmediateAdd(const Instruction& instruction) {
    // translateStatement and runtimeUse both ask this question, so the emitted comment and the
    // reported runtime use stay in step.
    return (instruction.opcode == kAddi || instruction.opcode == kAddiu) && instruction.rt == 0;
}

// LQC2 into vf0, which always reads (0, 0, 0, 1), loads nothing.
bool loadsIntoVf0(const Instruction& instruction) { return instruction.opcode == kLqc2 && instruction.rt == 0; }

// Whether the statement reaches guest memory through the read and write expressions, which go through the runtime
// for a memory-mapped register.
bool accessesThroughExpressions(const Instruction& instruction, InstructionSet set) {
    // This must agree with translatePrimary: a row that goes through readExpression or
    // writeExpression there has to answer true here, or runtimeUse would miss a runtime call made
    // for a memory-mapped register. LL and SC answer false because their rows have no access kind.
    return !instruction.isMMI && primaryRows(set)[instruction.opcode & 0x3Fu].access != Access::None &&
           !loadsIntoVf0(instruction);
}

// Looks up the row, then nests the pieces from the inside out: address, memory expression,
// statement.
std::string translatePrimary(const Instruction& instruction, InstructionSet set, EmissionMode mode) {
    const PrimaryRow& entry = primaryRows(set)[instruction.opcode & 0x3Fu];
    if (entry.row.empty()) {
        return comment(kUnhandledOpcode, instruction.opcode);
    }
    // Must precede the switch, because the row for LQC2 would otherwise emit an assignment to vf0.
    if (loadsIntoVf0(instruction)) {
        return std::string(translate::kVf0WriteIgnored);
    }
    switch (entry.access) {
        case Access::None: return render(entry.row, instruction, mode);
        case Access::Load:
            return render(
                entry.row, instruction, mode,
                {readExpression(instruction, entry.width, addressExpression(instruction, entry.width, mode))});
        case Access::Store:
            // Here the row yields just the value. Opcode 40, for example, becomes WRITE8(address,
            // (uint8_t)value) with the semicolon added at the end.
            return writeExpression(instruction, entry.width, addressExpression(instruction, entry.width, mode),
                                   render(entry.row, instruction, mode)) +
                   ";";
        case Access::StoreWrapped:
            return render(entry.row, instruction, mode,
                          {writeExpression(instruction, entry.width, addressExpression(instruction, entry.width, mode),
                                           "bits")});
        case Access::UnalignedLoad:
            // The template computes "aligned_addr" itself, so addressExpression is not used. The
            // name must match the local declared in the template.
            return render(entry.row, instruction, mode, {readExpression(instruction, entry.width, "aligned_addr")});
        case Access::UnalignedStore:
            // The order of the two expressions is fixed by the operand string "sixtx": the first x
            // is the read of the old data, the second the write of "new_data".
            return render(entry.row, instruction, mode,
                          {readExpression(instruction, entry.width, "aligned_addr"),
                           writeExpression(instruction, entry.width, "aligned_addr", "new_data")});
    }
    // Every Access value returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return {};
}

}  // namespace

// Tells how the emitted statement uses the runtime, and so has to follow what translateInstruction
// produces. The checks run from the most specific answer to the general one.
RuntimeUse CodeGenerator::runtimeUse(const Instruction& instruction) const {
    namespace mips = orvane::mips;
    const mips::Facts& facts = mips::factsOf(instruction.raw);
    if (facts.hasNeed(mips::kGuardedService)) {
        return RuntimeUse::guarded;
    }
    // Comes before the service test because such an addition is emitted as a comment, whatever the
    // facts say about its opcode.
    if (discardsImmediateAdd(instruction)) {
        return RuntimeUse::none;
    }
    // An untranslated instruction counts as a service when stopping is enabled, since
    // translateInstruction then puts a SignalException call in front of it. The statement is
    // rendered for this test only if the facts have not already settled the answer.
    const bool service = facts.hasNeed(mips::kRuntimeService) || stopsAsUntranslated(instruction);
    // The memory-mapped flag alone is not enough: a load into vf0, for instance, emits no access
    // at all.
    return service || (instruction.isMmio && accessesThroughExpressions(instruction, instructionSet)) ? RuntimeUse::always
                                                                                     : RuntimeUse::none;
}

// Splits the statement so that a caller can place code between the opening of the guarded block
// and the runtime call.
GuardedStatement CodeGenerator::translateGuardedService(const Instruction& instruction) const {
    // The conditional traps' templates: "if (...) {" and the one call with "}".
    std::string statement = translateInstruction(instruction);
    // The cut falls just after the first brace: "if (a < b) { call; }" gives "if (a < b) {" and "
    // call; }". The condition itself must therefore contain no brace. If there were none at all,
    // npos + 1 wraps to 0, leaving the first part empty and the second holding the whole
    // statement.
    const std::size_t block = statement.find('{') + 1;
    return {statement.substr(0, block), statement.substr(block)};
}

bool CodeGenerator::stopsAsUntranslated(const Instruction& instruction) const {
    // Tests the bare statement rather than the result of translateInstruction, which calls the
    // same check and may add a prefix. With stopping disabled, nothing is rendered.
    return stopAtUntranslated && translate::isUntranslated(translateStatement(instruction));
}

std::string CodeGenerator::translateInstruction(const Instruction& instruction) const {
    std::string statement = translateStatement(instruction);
    if (stopAtUntranslated && translate::isUntranslated(statement)) {
        // The call has to come first: the unhandled texts are line comments, and anything appended
        // after one on the same line would be commented out.
        return "runtime->SignalException(ctx, EXCEPTION_RESERVED_INSTRUCTION); " + statement;
    }
    return statement;
}

std::string CodeGenerator::translateStatement(const Instruction& instruction) const {
    // Tested before any dispatch, so it covers FPU arithmetic as well as the LDC1 and SDC1 rows.
    if (instructionSet != InstructionSet::R5900 && namesOddPair(instruction)) {
        return comment("// Unhandled double in an odd FPU register: 0x{:X}", instruction.raw);
    }
    if (instruction.isMMI) {
        return translateMMIInstruction(instruction);
    }
    // These five opcodes have no row in the primary tables, so they must be taken out here or they
    // would be reported as unhandled.
    switch (instruction.opcode) {
        case 0: return translateSpecialInstruction(instruction);
        case 1: return translateRegimmInstruction(instruction);
        case 16: return translateCOP0Instruction(instruction);
        case 17: return translateFPUInstruction(instruction);
        case 18: return translateVUInstruction(instruction);
        default: break;
    }
    if (discardsImmediateAdd(instruction)) {
        return instruction.opcode == kAddi ? "// NOP (addi to $zero)" : "// NOP (addiu $zero, ...)";
    }
    return translatePrimary(instruction, instructionSet, emissionMode);
}

std::string CodeGenerator::translateSpecialInstruction(const Instruction& instruction) const {
    const uint32_t function = instruction.function & 0x3Fu;
    // Function 0 is SLL, and a shift into $zero has no effect. The all-zero word gets a visible
    // NOP; other forms, such as one with a shift count of 1, yield an empty string, so callers
    // must accept an empty statement.
    if (function == 0 && instruction.rd == 0) {
        return (instruction.rt == 0 && instruction.sa == 0) ? "// NOP" : "";
    }
    // The mask above keeps the index within the 64 entries, and gaps in the table show up as empty
    // rows.
    const translate::Row& row = kSpecial[function];
    if (row.empty()) {
        return comment("// Unhandled SPECIAL instruction: 0x{:X}", instruction.function);
    }
    // These templates end by copying the low word to rd as well as LO. With rd = 0 that last write
    // is left out, but the product must still reach HI and LO, so the statement cannot be dropped
    // as a whole.
    if (instruction.rd == 0 && (function == kMult || function == kMultu)) {
        // MULT and MULTU keep HI and LO only.
        return translate::renderWithoutDestinationWrite(row, instruction, emissionMode);
    }
    return render(row, instruction, emissionMode);
}

std::string CodeGenerator::translateRegimmInstruction(const Instruction& instruction) const {
    // The rt field serves as the operation code here, not as a register, and its five bits match
    // the 32 entries.
    const translate::Row& row = kRegimm[instruction.rt & 0x1Fu];
    if (row.empty()) {
        return comment("// Unhandled REGIMM instruction: 0x{:X}", instruction.rt);
    }
    return render(row, instruction, emissionMode);
}

}  // namespace eegen
