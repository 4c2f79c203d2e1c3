// Translation of the system control coprocessor (COP0) and the FPU (COP1), and float literals.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "eegen/code_generator.h"
#include "fpu_condition_text.h"
#include "translate_support.h"

namespace eegen {

namespace {

using translate::comment;
using translate::render;
using translate::Row;

// Context field of each mapped COP0 register; empty where the register is not kept.
constexpr std::array<std::string_view, 32> kCop0Fields = {
    "cop0_index",   "cop0_random",   "cop0_entrylo0", "cop0_entrylo1", "cop0_context", "cop0_pagemask",
    "cop0_wired",   "",              "cop0_badvaddr", "cop0_count",    "cop0_entryhi", "cop0_compare",
    "cop0_status",  "cop0_cause",    "cop0_epc",      "cop0_prid",     "cop0_config",  "",
    "",             "",              "",              "",              "",             "cop0_badpaddr",
    "cop0_debug",   "cop0_perf",     "",              "",              "cop0_taglo",   "cop0_taghi",
    "cop0_errorepc", ""};

// Indexed by the COP0 register number, with the source general register filling {U32}. Masks limit
// which bits a write can change: with cause at 0x8300, writing 0x100 leaves 0x8100, because bits 8
// and 9 alone come from the register. Two rows have a side effect: writing wired sets random back
// to 47, and writing compare clears bit 15 of cause, the pending timer interrupt.
constexpr translate::Table<32> kMtc0 = translate::makeTable<32>({
    {0, {"ctx->cop0_index = {U32} & 0x3F;", "t"}},
    {1, {"// MTC0 to RANDOM register ignored (read-only)", ""}},
    {2, {"ctx->cop0_entrylo0 = {U32} & 0x3FFFFFFF;", "t"}},
    {3, {"ctx->cop0_entrylo1 = {U32} & 0x3FFFFFFF;", "t"}},
    {4, {"ctx->cop0_context = (ctx->cop0_context & 0xFF800000) | ({U32} & 0x7FFFFF);", "t"}},
    {5, {"ctx->cop0_pagemask = {U32} & 0x01FFE000;", "t"}},
    {6, {"ctx->cop0_wired = {U32} & 0x3F; ctx->cop0_random = 47;", "t"}},
    {8, {"// MTC0 to BADVADDR register ignored (read-only)", ""}},
    {9, {"ctx->cop0_count = {U32};", "t"}},
    {10, {"ctx->cop0_entryhi = {U32} & 0xC00000FF;", "t"}},
    {11, {"ctx->cop0_compare = {U32}; ctx->cop0_cause &= ~0x8000;", "t"}},
    {12, {"ctx->cop0_status = {U32} & 0xFF57FFFF;", "t"}},
    {13, {"ctx->cop0_cause = (ctx->cop0_cause & ~0x00000300) | ({U32} & 0x00000300);", "t"}},
    {14, {"ctx->cop0_epc = {U32};", "t"}},
    {15, {"// MTC0 to PRID register ignored (read-only)", ""}},
    {16, {"ctx->cop0_config = (ctx->cop0_config & ~0x7) | ({U32} & 0x7);", "t"}},
    {23, {"// MTC0 to BADPADDR register ignored (read-only)", ""}},
    {24, {"ctx->cop0_debug = {U32};", "t"}},
    {25, {"ctx->cop0_perf = {U32};", "t"}},
    {28, {"ctx->cop0_taglo = {U32};", "t"}},
    {29, {"ctx->cop0_taghi = {U32};", "t"}},
    {30, {"ctx->cop0_errorepc = {U32};", "t"}},
});

// Indexed by the low six bits of the instruction word. Row 24 is the exception return: status bit
// 0x4 is tested first, so an error-level return takes errorepc and clears that bit, and otherwise
// epc is taken and bit 0x2 cleared. It ends in a return so that control leaves the function with
// ctx->pc already set. Literal braces are doubled because the text is a format string. Rows 56 and
// 57 end in a line comment, so nothing may follow them on the same line.
constexpr translate::Table<64> kCop0Operations = translate::makeTable<64>({
    {1, {"runtime->handleTLBR(rdram, ctx);", ""}},
    {2, {"runtime->handleTLBWI(rdram, ctx);", ""}},
    {6, {"runtime->handleTLBWR(rdram, ctx);", ""}},
    {8, {"runtime->handleTLBP(rdram, ctx);", ""}},
    {24, {"if (ctx->cop0_status & 0x4) {{ \n    ctx->pc = ctx->cop0_errorepc; \n    ctx->cop0_status &= ~0x4; \n}} "
          "else {{ \n    ctx->pc = ctx->cop0_epc; \n    ctx->cop0_status &= ~0x2; \n}} \nruntime->clearLLBit(ctx); "
          "\nreturn;",
          ""}},
    {56, {"ctx->cop0_status |= 0x10000; // Enable interrupts", ""}},
    {57, {"ctx->cop0_status &= ~0x10000; // Disable interrupts", ""}},
});

// Shapes shared by the format-S rows: the FPU macro or function is the row's name.
constexpr std::string_view kBinary = "ctx->f[{}] = {}(ctx->f[{}], ctx->f[{}]);";
// The letters of a row choose the source: "and" reads fs, "ant" reads ft.
constexpr std::string_view kUnary = "ctx->f[{}] = {}(ctx->f[{}]);";
// The integer result goes into the float register by memcpy, since an assignment would convert it.
// The word 3 must be held as the bits 0x00000003, not as 3.0f, which is 0x40400000.
constexpr std::string_view kToWord = "{{ int32_t tmp = {}(ctx->f[{}]); std::memcpy(&ctx->f[{}], &tmp, sizeof(tmp)); }}";
// No field of the instruction names register 31 here, so localUse adds it from the implicit
// accumulator flag. The fast mode then spells it ps2_f31 like any other register.
constexpr std::string_view kToAccumulator = "ctx->f[31] = {}(ctx->f[{}], ctx->f[{}]);";
// The accumulator is the first operand and the product the second, which matters for the
// subtracting row: function 29 emits FPU_SUB_S(accumulator, product). The result goes to fd and
// the accumulator keeps its value.
constexpr std::string_view kMultiplyAccumulate = "ctx->f[{}] = {}(ctx->f[31], FPU_MUL_S(ctx->f[{}], ctx->f[{}]));";
// Same operand order as above, but the result replaces the accumulator, so these rows have no "a"
// letter.
constexpr std::string_view kMultiplyIntoAccumulator =
    "ctx->f[31] = {}(ctx->f[31], FPU_MUL_S(ctx->f[{}], ctx->f[{}]));";
// An expression without a semicolon, because it is placed between the two halves of the condition
// write.
constexpr std::string_view kComparison = "{}(ctx->f[{}], ctx->f[{}])";
// Joined at compile time from the same constants that spelledWithLocals searches for. A comparison
// written with other text would not be turned into a write of ps2_fcc.
constexpr std::string_view kCompare = translate::join<kConditionSetOpen, kComparison, kConditionSetClose>;

// fd is sa, fs is rd, ft is rt.
consteval Row binary(std::string_view name) { return {kBinary, "andt", {name}}; }
// A comparison has no fd. With rd 2 and rt 3, compare("FPU_C_EQ_S") yields FPU_C_EQ_S(ctx->f[2],
// ctx->f[3]) inside the condition write.
consteval Row compare(std::string_view name) { return {kCompare, "ndt", {name}}; }
// The letters follow the order of the holes in the text, so the source fs comes before the
// destination fd.
consteval Row toWord(std::string_view name) { return {kToWord, "nda", {name}}; }

constexpr translate::Table<64> kFormatS = translate::makeTable<64>({
    {0, binary("FPU_ADD_S")},
    {1, binary("FPU_SUB_S")},
    {2, binary("FPU_MUL_S")},
    {3, {"ctx->f[{}] = ps2FpuDivS(ctx->f[{}], ctx->f[{}], ctx->fcr31);", "adt"}},
    {4, {kUnary, "ant", {"FPU_SQRT_S"}}},
    {5, {kUnary, "and", {"FPU_ABS_S"}}},
    {6, {kUnary, "and", {"FPU_MOV_S"}}},
    {7, {kUnary, "and", {"FPU_NEG_S"}}},
    {12, toWord("FPU_ROUND_W_S")},
    {13, toWord("FPU_TRUNC_W_S")},
    {14, toWord("FPU_CEIL_W_S")},
    {15, toWord("FPU_FLOOR_W_S")},
    {22, {"ctx->f[{}] = ctx->f[{}] / sqrtf(std::fabs(ctx->f[{}]));", "adt"}},
    {24, {kToAccumulator, "ndt", {"FPU_ADD_S"}}},
    {25, {kToAccumulator, "ndt", {"FPU_SUB_S"}}},
    {26, {kToAccumulator, "ndt", {"FPU_MUL_S"}}},
    {28, {kMultiplyAccumulate, "andt", {"FPU_ADD_S"}}},
    {29, {kMultiplyAccumulate, "andt", {"FPU_SUB_S"}}},
    {30, {kMultiplyIntoAccumulator, "ndt", {"FPU_ADD_S"}}},
    {31, {kMultiplyIntoAccumulator, "ndt", {"FPU_SUB_S"}}},
    {36, toWord("FPU_CVT_W_S")},
    {40, binary("std::max")},
    {41, binary("std::min")},
    {48, {kConditionClear, ""}},
    {49, compare("FPU_C_UN_S")},
    {50, compare("FPU_C_EQ_S")},
    {51, compare("FPU_C_UEQ_S")},
    {52, compare("FPU_C_OLT_S")},
    {53, compare("FPU_C_ULT_S")},
    {54, compare("FPU_C_OLE_S")},
    {55, compare("FPU_C_ULE_S")},
    {56, {kConditionClear, ""}},
    {57, compare("FPU_C_NGLE_S")},
    {58, compare("FPU_C_SEQ_S")},
    {59, compare("FPU_C_NGL_S")},
    {60, compare("FPU_C_LT_S")},
    {61, compare("FPU_C_NGE_S")},
    {62, compare("FPU_C_LE_S")},
    {63, compare("FPU_C_NGT_S")},
});

// The conversions to word of MIPS I to III give 0x7fffffff for what a word cannot hold, in either format.
constexpr std::string_view kSingleToWordMips =
    "{{ int32_t tmp = {}(ctx->f[{}]); std::memcpy(&ctx->f[{}], &tmp, sizeof(tmp)); }}";
// The source is a register pair but the destination is a single register. The result is complete
// in tmp before the copy, so fd may be one of the registers of the source pair.
constexpr std::string_view kDoubleToWordMips =
    "{{ int32_t tmp = {}(FPU_D(ctx, {})); std::memcpy(&ctx->f[{}], &tmp, sizeof(tmp)); }}";

// The rows where MIPS I to III differ from the R5900: IEEE results with the MIPS FPU's default NaN, SQRT.S of fs,
// conversions that give 0x7fffffff for what a word cannot hold, CVT.W.S rounding as the control register says, and
// CVT.D.S, whose double the R5900 has no register pair for. The rest are the same instructions, or the R5900's own,
// which MIPS code does not hold.
constexpr translate::Table<64> kFormatSMips = [] {
    // The copy must come first: rows not assigned below, such as 5 to 7 and the comparisons from
    // 48 on, keep their R5900 statements.
    translate::Table<64> table = kFormatS;
    table[0] = binary("MIPS_FPU_ADD_S");
    table[1] = binary("MIPS_FPU_SUB_S");
    table[2] = binary("MIPS_FPU_MUL_S");
    // Replaces the R5900 row that also passes ctx->fcr31; this division takes its two operands
    // alone.
    table[3] = binary("MIPS_FPU_DIV_S");
    // With rd 4 and rt 0, this reads f[4], where the R5900 row reads f[0].
    table[4] = {kUnary, "and", {"MIPS_FPU_SQRT_S"}};
    table[12] = {kSingleToWordMips, "nda", {"MIPS_FPU_ROUND_W"}};
    table[13] = {kSingleToWordMips, "nda", {"MIPS_FPU_TRUNC_W"}};
    table[14] = {kSingleToWordMips, "nda", {"MIPS_FPU_CEIL_W"}};
    table[15] = {kSingleToWordMips, "nda", {"MIPS_FPU_FLOOR_W"}};
    // The result is a double, so it is stored through SET_FPU_D into fd and the register after it.
    table[33] = {"SET_FPU_D(ctx, {}, MIPS_FPU_CVT_D_S(ctx->f[{}]));", "ad"};
    // Written out in full because the helper takes ctx->fcr31 as a second argument, which the
    // shared shape has no place for.
    table[36] = {"{{ int32_t tmp = MIPS_FPU_CVT_W(ctx->f[{}], ctx->fcr31); std::memcpy(&ctx->f[{}], &tmp, "
                 "sizeof(tmp)); }}",
                 "da"};
    return table;
}();

// Format D of MIPS I to III: doubles in even/odd register pairs, named by their even register (an odd one leaves
// the instruction untranslated, as the reserved instruction it is on the FPU's 32-bit registers).
constexpr std::string_view kBinaryD = "SET_FPU_D(ctx, {}, {}(FPU_D(ctx, {}), FPU_D(ctx, {})));";
// The text up to each register number must match the openings in kRegisterForms exactly, including
// the blank after the comma, or the fast mode leaves the pair in the context.
constexpr std::string_view kUnaryD = "SET_FPU_D(ctx, {}, {}(FPU_D(ctx, {})));";

// The first hole is the condition, passed as an argument, so one helper serves all the comparisons
// of doubles.
constexpr std::string_view kComparisonD = "MIPS_FPU_C_D({}, FPU_D(ctx, {}), FPU_D(ctx, {}))";
constexpr std::string_view kCompareD = translate::join<kConditionSetOpen, kComparisonD, kConditionSetClose>;

// With sa 0, rd 2 and rt 4, addition yields SET_FPU_D(ctx, 0, MIPS_FPU_ADD_D(FPU_D(ctx, 2),
// FPU_D(ctx, 4))). The fast mode then spells the destination as ps2_f0 and ps2_f1, and the sources
// as ps2_f2 with ps2_f3 and ps2_f4 with ps2_f5.
consteval Row binaryD(std::string_view name) { return {kBinaryD, "andt", {name}}; }
consteval Row unaryD(std::string_view name) { return {kUnaryD, "and", {name}}; }
consteval Row doubleToWord(std::string_view name) { return {kDoubleToWordMips, "nda", {name}}; }

constexpr translate::Table<64> kFormatD = [] {
    translate::Table<64> table = translate::makeTable<64>({
        {0, binaryD("MIPS_FPU_ADD_D")},
        {1, binaryD("MIPS_FPU_SUB_D")},
        {2, binaryD("MIPS_FPU_MUL_D")},
        {3, binaryD("MIPS_FPU_DIV_D")},
        {4, unaryD("MIPS_FPU_SQRT_D")},
        {5, unaryD("MIPS_FPU_ABS_D")},
        {6, {"SET_FPU_D(ctx, {}, FPU_D(ctx, {}));", "ad"}},
        {7, unaryD("MIPS_FPU_NEG_D")},
        {12, doubleToWord("MIPS_FPU_ROUND_W")},
        {13, doubleToWord("MIPS_FPU_TRUNC_W")},
        {14, doubleToWord("MIPS_FPU_CEIL_W")},
        {15, doubleToWord("MIPS_FPU_FLOOR_W")},
        {32, {"ctx->f[{}] = MIPS_FPU_CVT_S_D(FPU_D(ctx, {}));", "ad"}},
        {36, {"{{ int32_t tmp = MIPS_FPU_CVT_W(FPU_D(ctx, {}), ctx->fcr31); std::memcpy(&ctx->f[{}], &tmp, "
              "sizeof(tmp)); }}",
              "da"}},
    });
    // C.cond.D: the condition's bits say which of unordered, equal and less make it true.
    constexpr Row compareD = {kCompareD, "kdt"};
    // All sixteen comparisons share one row. This includes 48 and 56, which format S handles by
    // clearing the condition without a comparison.
    for (unsigned function = 48; function < 64; ++function) {
        table[function] = compareD;
    }
    return table;
}();

// The format-S rows above whose statements name the standard library's math.

std::string translateMfc0(const Instruction& instruction, EmissionMode mode) {
    // The mask keeps the index inside the 32 entries.
    const std::string_view field = kCop0Fields[instruction.rd & 0x1Fu];
    if (field.empty()) {
        // A register that is not kept reads as 0, so the destination still gets a defined value.
        return render({"{SET_S32}0);  // Unimplemented COP0 register {}", "td"}, instruction, mode);
    }
    // The cast to int32_t makes the value sign-extend into the wider general register: 0x80000000
    // arrives as 0xFFFFFFFF80000000. The field name is passed separately and fills the hole of the
    // letter "x".
    return render({"{SET_S32}(int32_t)ctx->{});", "tx"}, instruction, mode, {field});
}

std::string translateMtc0(const Instruction& instruction, EmissionMode mode) {
    const Row& row = kMtc0[instruction.rd & 0x1Fu];
    // Read-only registers have rows of their own, so register 15 yields the "ignored (read-only)"
    // text, while register 7, which has no row, yields the "Unimplemented" one. Neither changes
    // the context.
    return row.empty() ? comment("// Unimplemented MTC0 to COP0 {}", instruction.rd) : render(row, instruction, mode);
}

std::string translateCop0Operation(const Instruction& instruction, EmissionMode mode) {
    // For example, the word 0x42000018 gives 0x18, row 24, the exception return.
    const Row& row = kCop0Operations[instruction.raw & 0x3Fu];
    return row.empty() ? comment("// Unhandled COP0 CO-OP: 0x{:X}", instruction.raw & 0x3Fu)
                       : render(row, instruction, mode);
}

std::string translateCfc1(const Instruction& instruction, EmissionMode mode) {
    switch (instruction.rd) {
        case 0: return render({"{SET_U32}0x00000000);", "t"}, instruction, mode);
        // This reads the whole control register from the context, so in the fast mode the
        // condition's local must be stored first; localUse reports that as contextReads.
        case 31: return render({"{SET_U32}ctx->fcr31);", "t"}, instruction, mode);
        default: return render({"{SET_U32}0); // Unimplemented FCR{}", "td"}, instruction, mode);
    }
}

std::string translateCtc1(const Instruction& instruction, EmissionMode mode) {
    if (instruction.rd == 31) {
        // The mask keeps bits 0 to 17, 23 and 24, so writing 0xFFFFFFFF stores 0x0183FFFF. The
        // condition bit changes with the rest, which leaves the fast mode's ps2_fcc older than the
        // context until it is loaded again; localUse reports that as contextWrites.
        return render({"ctx->fcr31 = {U32} & 0x0183FFFF;", "t"}, instruction, mode);
    }
    return comment("// CTC1 to FCR{} ignored", instruction.rd);
}

std::string translateFormatS(const Instruction& instruction, InstructionSet set, EmissionMode mode) {
    // The instruction set picks the table, and the mask keeps the index inside its 64 rows.
    const Row& row = (set == InstructionSet::R5900 ? kFormatS : kFormatSMips)[instruction.function & 0x3Fu];
    return row.empty() ? comment("// Unhandled FPU.S instruction: function 0x{:X}", instruction.function)
                       : render(row, instruction, mode);
}

std::string translateFormatD(const Instruction& instruction, EmissionMode mode) {
    const Row& row = kFormatD[instruction.function & 0x3Fu];
    return row.empty() ? comment("// Unhandled FPU.D instruction: function 0x{:X}", instruction.function)
                       : render(row, instruction, mode);
}

// CVT.S.W, and for MIPS I to III CVT.D.W.
std::string translateFormatW(const Instruction& instruction, InstructionSet set, EmissionMode mode) {
    // The register holds an integer's bits, so they are copied out before the conversion:
    // 0x00000003 becomes 3.0f. Since tmp is filled first, fd and fs may be the same register.
    if (instruction.function == 32) {
        return render({"{{ int32_t tmp; std::memcpy(&tmp, &ctx->f[{}], sizeof(tmp)); ctx->f[{}] = FPU_CVT_S_W(tmp); }}",
                       "da"},
                      instruction, mode);
    }
    // On the R5900 this function falls through to the "Unhandled" comment below.
    if (instruction.function == 33 && set != InstructionSet::R5900) {
        return render({"{{ int32_t tmp; std::memcpy(&tmp, &ctx->f[{}], sizeof(tmp)); SET_FPU_D(ctx, {}, "
                       "MIPS_FPU_CVT_D_W(tmp)); }}",
                       "da"},
                      instruction, mode);
    }
    return comment("// Unhandled FPU.W instruction: function 0x{:X}", instruction.function);
}

}  // namespace

// Gives C++ source text for a float. Nine significant digits are enough for a finite value to read
// back as the same float: 0.1f becomes 0.100000001f.
std::string formatFloatLiteral(float value) {
    // Formatting an infinity would give "inf", which is not a C++ literal, so the macro name is
    // used.
    if (!std::isfinite(value)) {
        return value < 0.0f ? "-INFINITY" : "INFINITY";
    }
    std::string text = fmt::format("{:.9g}", value);
    // The suffix f needs a point or an exponent before it: 1 is printed as "1" and must become
    // "1.0f", while "1e+10" can take the suffix as it is.
    if (text.find_first_of(".eE") == std::string::npos) {
        text += ".0";
    }
    return text + "f";
}

// The rs field selects the kind of COP0 instruction. A branch on the COP0 condition yields just a
// comment here, as its control flow is not emitted by this method.
std::string CodeGenerator::translateCOP0Instruction(const Instruction& instruction) const {
    switch (instruction.rs) {
        case 0: return translateMfc0(instruction, emissionMode);
        case 4: return translateMtc0(instruction, emissionMode);
        case 8: return render({"// BC0 (Condition: 0x{:X}) - Handled by branch logic", "t"}, instruction, emissionMode);
        case 16: return translateCop0Operation(instruction, emissionMode);
        default: return comment("// Unhandled COP0 instruction format: 0x{:X}", instruction.rs);
    }
}

// The rs field selects either a move between register files or the operand format, and the
// format's translator then looks at the function field.
std::string CodeGenerator::translateFPUInstruction(const Instruction& instruction) const {
    switch (instruction.rs) {
        // MFC1 sign-extends the moved word into the 64-bit register, as the R5900 does.
        case 0:
            // The bits are copied rather than converted, so 1.0f arrives as 0x3F800000 and not as
            // 1.
            return render({"{{ uint32_t bits; std::memcpy(&bits, &ctx->f[{}], sizeof(bits)); {SET_S32}"
                           "(int32_t)bits); }}",
                           "dt"},
                          instruction, emissionMode);
        case 2: return translateCfc1(instruction, emissionMode);
        case 4:
            // The low 32 bits of rt become the float's bit pattern unchanged.
            return render({"{{ uint32_t bits = {U32}; std::memcpy(&ctx->f[{}], &bits, sizeof(bits)); }}",
                           "td"},
                          instruction, emissionMode);
        case 6: return translateCtc1(instruction, emissionMode);
        case 8: return "// FPU branch instruction - handled elsewhere";
        case 16: return translateFormatS(instruction, instructionSet, emissionMode);
        // The R5900 has no format D: its words read as an unknown format there.
        case 17:
            if (instructionSet != InstructionSet::R5900) {
                return translateFormatD(instruction, emissionMode);
            }
            break;
        case 20: return translateFormatW(instruction, instructionSet, emissionMode);
        default: break;
    }
    // Reached for a format without a case and for format D on the R5900, which reads as format
    // 0x11 in the text. The result is a comment rather than an exception, so translation goes on.
    return fmt::format("// Unhandled FPU instruction: format 0x{:X}, function 0x{:X}", instruction.rs,
                       instruction.function);
}

}  // namespace eegen
