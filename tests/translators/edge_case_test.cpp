// Exact texts for the documented examples and edge cases of the translators, float literals and accDestMask.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eegen/code_generator.h"
#include "instruction_words.h"

namespace {

using translators_test::fromWord;

// Packs a register-format word from bit 26 down: op, rs, rt, rd, sa, fn. FPU words reuse the
// slots, with the format in rs, ft in rt, fs in rd and fd in sa, so the argument order differs
// from assembly order. For example, word(17, 17, 2, 4, 7, 0) is 0x462221C0, a double add with ft
// 2, fs 4 and fd 7.
uint32_t word(uint32_t op, uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa, uint32_t fn) {
    // Nothing is masked here: rs, rt, rd and sa must stay below 32, and op and fn below 64, or the
    // extra bits are ORed into the neighbouring field and a different instruction gets tested.
    return (op << 26) | (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | fn;
}
uint32_t immediateWord(uint32_t op, uint32_t rs, uint32_t rt, uint32_t imm) {
    // The immediate is cut to 16 bits so that a sign-extended value cannot overwrite op, rs and
    // rt. The tables pass raw halves such as 0xFFF0, and the expected texts show them
    // sign-extended and printed unsigned: 0xFFF0 is -16, written 4294967280.
    return (op << 26) | (rs << 21) | (rt << 16) | (imm & 0xFFFFu);
}
// A VU0 macro operation with destination mask dest (x = 8, y = 4, z = 2, w = 1).
uint32_t vuWord(uint32_t dest, uint32_t ft, uint32_t fs, uint32_t fd, uint32_t fn) {
    // The 0x10 sets the top bit of the rs slot, which marks a macro operation; the four mask bits
    // fill the rest, so mask 0xE gives rs 0x1E. Coprocessor moves such as CFC2 (rs 2) leave that
    // bit clear and are built with word() directly. The functions passed here stay below 0x3C,
    // since 0x3C to 0x3F select the second table, which vuSpecial2 encodes.
    return word(18, 0x10 | dest, ft, fs, fd, fn);
}
// Builds an operation of the second VU0 table, whose seven-bit index is split: the upper five bits
// take the sa slot, where vuWord puts fd, and the lower two go into fn beside the fixed 0x3C.
// Index 46 becomes sa 11 and fn 0x3E, and 11 * 4 + 2 gives 46 again. Such an operation therefore
// has no fd.
uint32_t vuSpecial2(uint32_t dest, uint32_t ft, uint32_t fs, uint32_t index) {
    return word(18, 0x10 | dest, ft, fs, index >> 2, 0x3C | (index & 3));
}

// One row of a table: the label shown when the row fails, the decoded instruction, and the
// complete text the translator must return. The comparison is exact, so spacing, line breaks and
// trailing comments in the expected text all count. The label is a borrowed pointer, which is fine
// for the string literals used here.
struct Case {
    const char* what;
    eegen::Instruction instruction;
    std::string expected;
};

// GoogleTest builds a new fixture for each test, so a test that switches the generator's
// instruction set cannot affect another one. Within a single test the switch lasts until the next
// setInstructionSet call.
class TranslatorsEdgeCases : public ::testing::Test {
protected:
    std::string translate(const eegen::Instruction& instruction) const {
        return generator.translateInstruction(instruction);
    }

    // Uses EXPECT rather than ASSERT, so one wrong text does not hide the rows after it. A failure
    // is reported at this one source line for all tables, so the label is what tells the rows
    // apart and should be unique within its table.
    void expectAll(const std::vector<Case>& cases) const {
        for (const Case& c : cases) {
            EXPECT_EQ(translate(c.instruction), c.expected) << c.what;
        }
    }

    // Both vectors must stay declared before the generator: members are initialised in declaration
    // order, and the generator's initialiser is given these two. They stay empty, so the expected
    // texts contain no symbol names.
    std::vector<eegen::Symbol> symbols;
    std::vector<eegen::Section> sections;
    eegen::CodeGenerator generator{symbols, sections};
};

// The branch rows rely on the address given to fromWord. JAL at 0x0FFFFFFC takes its top four bits
// from the delay slot at 0x10000000, so index 0x40000, times 4, gives 0x10100000; taken from the
// jump itself it would be 0x00100000. BLTZ at 0x00100000 with offset -1 goes back one word from
// the delay slot and targets itself.
TEST_F(TranslatorsEdgeCases, IntegerAndMemoryExamples) {
    // Holds the same word as the plain LW row, so the flag alone accounts for the change from
    // READ32 to runtime->Load32. The destination register and the address expression must stay the
    // same.
    eegen::Instruction lwMmio = fromWord(immediateWord(35, 29, 5, 0xFFF0));
    lwMmio.isMmio = true;
    // The linked load gets the same flag but must keep the direct READ32. Its text also evaluates
    // the address once into a local, because the read and the saved lladdr have to agree.
    eegen::Instruction llMmio = fromWord(immediateWord(48, 29, 5, 0xFFF0));
    llMmio.isMmio = true;
    // The rows on $zero show that dropping a write is decided per instruction: ADDIU, ADDI and SLL
    // drop it, while ADDU still emits SET_GPR_S32 on register 0. SYSCALL takes its code from the
    // 20 bits above fn, so 0x03FFFFCC yields 0xFFFFF. Quadword accesses clear the low four address
    // bits after the offset is added, so an offset of 8 to an aligned base reads the quadword at
    // that base.
    expectAll({
        {"ADDIU to $zero", fromWord(immediateWord(9, 4, 0, 5)), "// NOP (addiu $zero, ...)"},
        {"ADDI to $zero", fromWord(immediateWord(8, 4, 0, 5)), "// NOP (addi to $zero)"},
        {"all-zero word", fromWord(0), "// NOP"},
        {"SLL to $zero", fromWord(word(0, 0, 5, 0, 0, 0)), ""},
        {"SLL by sa to $zero", fromWord(word(0, 0, 0, 0, 3, 0)), ""},
        {"ADDU to $zero keeps its write", fromWord(word(0, 4, 5, 0, 0, 33)),
         "SET_GPR_S32(ctx, 0, (int32_t)ADD32(GPR_U32(ctx, 4), GPR_U32(ctx, 5)));"},
        {"MULT without rd", fromWord(word(0, 4, 5, 0, 0, 24)),
         "{ int64_t result = (int64_t)GPR_S32(ctx, 4) * (int64_t)GPR_S32(ctx, 5); ctx->lo = "
         "(uint64_t)(int64_t)(int32_t)result; ctx->hi = (uint64_t)(int64_t)(int32_t)(result >> 32); }"},
        {"MULTU without rd", fromWord(word(0, 4, 5, 0, 0, 25)),
         "{ uint64_t result = (uint64_t)GPR_U32(ctx, 4) * (uint64_t)GPR_U32(ctx, 5); ctx->lo = "
         "(uint64_t)(int64_t)(int32_t)result; ctx->hi = (uint64_t)(int64_t)(int32_t)(result >> 32); }"},
        {"LW", fromWord(immediateWord(35, 29, 5, 0xFFF0)),
         "SET_GPR_S32(ctx, 5, (int32_t)READ32(ADD32(GPR_U32(ctx, 29), 4294967280)));"},
        {"SW", fromWord(immediateWord(43, 29, 31, 8)), "WRITE32(ADD32(GPR_U32(ctx, 29), 8), GPR_U32(ctx, 31));"},
        {"LW through the runtime", lwMmio,
         "SET_GPR_S32(ctx, 5, (int32_t)runtime->Load32(rdram, ctx, ADD32(GPR_U32(ctx, 29), 4294967280)));"},
        {"LL ignores the MMIO flag", llMmio,
         "{ uint32_t addr = ADD32(GPR_U32(ctx, 29), 4294967280); SET_GPR_S32(ctx, 5, (int32_t)READ32(addr)); "
         "ctx->llbit = 1; ctx->lladdr = addr; }"},
        {"SYSCALL 0", fromWord(0x0000000C), "runtime->handleSyscall(rdram, ctx, 0x0u);"},
        {"SYSCALL code", fromWord(0x03FFFFCC), "runtime->handleSyscall(rdram, ctx, 0xFFFFFu);"},
        {"J", fromWord((2u << 26) | 0x40000u, 0x00100000u), "// J 0x100000 - Handled by branch logic"},
        {"JAL takes the region of the delay slot", fromWord((3u << 26) | 0x40000u, 0x0FFFFFFCu),
         "// JAL 0x10100000 - Handled by branch logic"},
        {"BEQ", fromWord(immediateWord(4, 1, 2, 3), 0x00100040u),
         "// Likely branch instruction at 0x100040 - Handled by branch logic"},
        {"BGTZL", fromWord(immediateWord(23, 1, 0, 3), 0x00100040u),
         "// Likely branch instruction at 0x100040 - Handled by branch logic"},
        {"BLTZ target", fromWord(immediateWord(1, 4, 0, 0xFFFF), 0x00100000u),
         "// REGIMM branch instruction to 0x100000 - Handled by branch logic"},
        {"opcode 50", fromWord(immediateWord(50, 4, 5, 0)), "// Unhandled opcode: 0x32"},
        {"JR", fromWord(word(0, 31, 0, 0, 0, 8)), "// JR $31 - Handled by branch logic"},
        {"JALR", fromWord(word(0, 4, 0, 31, 0, 9)), "// JALR $31, $4 - Handled by branch logic"},
        {"SYNC", fromWord(word(0, 0, 0, 0, 0, 15)),
         "// SYNC instruction - memory barrier\n// In recompiled code, we don't need explicit memory barriers"},
        {"MTSAB", fromWord(immediateWord(1, 7, 24, 3)), "ctx->sa = ((GPR_U32(ctx, 7) ^ (uint32_t)3) & 0xF) << 3;"},
        {"TGEIU", fromWord(immediateWord(1, 7, 9, 0xFFFF)),
         "if (GPR_U64(ctx, 7) >= (uint64_t)(int64_t)(int32_t)4294967295) { runtime->handleTrap(rdram, ctx); }"},
        {"LQ ignores the low four address bits", fromWord(immediateWord(30, 4, 5, 8)),
         "SET_GPR_VEC(ctx, 5, READ128((ADD32(GPR_U32(ctx, 4), 8) & ~0xFu)));"},
        {"SQC2", fromWord(immediateWord(62, 4, 5, 8)),
         "WRITE128((ADD32(GPR_U32(ctx, 4), 8) & ~0xFu), _mm_castps_si128(ctx->vu0_vf[5]));"},
    });
}

// ERET has to read status before changing it: bit 0x4 chooses errorepc and is then cleared,
// otherwise epc is used and bit 0x2 is cleared. The link bit is cleared on both paths, and the
// final return leaves the generated function so that the new pc takes effect.
TEST_F(TranslatorsEdgeCases, Cop0AndFpuExamples) {
    // The FPU rows give ft, fs and fd different numbers (2, 3 and 4), so a translator that mixes
    // up operands shows it in the text: SQRT.S must name f[2] and ABS.S f[3]. Compares keep their
    // result in bit 0x800000 of fcr31. C.F.S and C.SF.S can never hold, so they just clear that
    // bit without comparing anything.
    expectAll({
        {"MFC0 Status", fromWord(word(16, 0, 2, 12, 0, 0)), "SET_GPR_S32(ctx, 2, (int32_t)ctx->cop0_status);"},
        {"MFC0 of register 7", fromWord(word(16, 0, 2, 7, 0, 0)),
         "SET_GPR_S32(ctx, 2, 0);  // Unimplemented COP0 register 7"},
        {"MTC0 Wired resets Random", fromWord(word(16, 4, 2, 6, 0, 0)),
         "ctx->cop0_wired = GPR_U32(ctx, 2) & 0x3F; ctx->cop0_random = 47;"},
        {"MTC0 to register 31", fromWord(word(16, 4, 2, 31, 0, 0)), "// Unimplemented MTC0 to COP0 31"},
        {"COP0 format 2", fromWord(word(16, 2, 0, 0, 0, 0)), "// Unhandled COP0 instruction format: 0x2"},
        {"BC0", fromWord(word(16, 8, 1, 0, 0, 0)), "// BC0 (Condition: 0x1) - Handled by branch logic"},
        {"ERET", fromWord(0x42000018),
         "if (ctx->cop0_status & 0x4) { \n    ctx->pc = ctx->cop0_errorepc; \n    ctx->cop0_status &= ~0x4; \n} "
         "else { \n    ctx->pc = ctx->cop0_epc; \n    ctx->cop0_status &= ~0x2; \n} \nruntime->clearLLBit(ctx); "
         "\nreturn;"},
        {"CO-op 0x3F", fromWord(word(16, 16, 0, 0, 0, 0x3F)), "// Unhandled COP0 CO-OP: 0x3F"},
        {"CFC1 FCR0", fromWord(word(17, 2, 2, 0, 0, 0)), "SET_GPR_U32(ctx, 2, 0x00000000);"},
        {"CFC1 FCR5", fromWord(word(17, 2, 2, 5, 0, 0)), "SET_GPR_U32(ctx, 2, 0); // Unimplemented FCR5"},
        {"CTC1 FCR31", fromWord(word(17, 6, 2, 31, 0, 0)), "ctx->fcr31 = GPR_U32(ctx, 2) & 0x0183FFFF;"},
        {"CTC1 FCR1", fromWord(word(17, 6, 2, 1, 0, 0)), "// CTC1 to FCR1 ignored"},
        {"SQRT.S reads ft", fromWord(word(17, 16, 2, 3, 4, 4)), "ctx->f[4] = FPU_SQRT_S(ctx->f[2]);"},
        {"ABS.S reads fs", fromWord(word(17, 16, 2, 3, 4, 5)), "ctx->f[4] = FPU_ABS_S(ctx->f[3]);"},
        {"MADD.S reads the accumulator", fromWord(word(17, 16, 2, 3, 4, 28)),
         "ctx->f[4] = FPU_ADD_S(ctx->f[31], FPU_MUL_S(ctx->f[3], ctx->f[2]));"},
        {"C.F.S", fromWord(word(17, 16, 2, 3, 0, 48)), "ctx->fcr31 &= ~0x800000;"},
        {"C.SF.S", fromWord(word(17, 16, 2, 3, 0, 56)), "ctx->fcr31 &= ~0x800000;"},
        {"C.EQ.S", fromWord(word(17, 16, 2, 3, 0, 50)),
         "ctx->fcr31 = (FPU_C_EQ_S(ctx->f[3], ctx->f[2])) ? (ctx->fcr31 | 0x800000) : (ctx->fcr31 & ~0x800000);"},
        {"CVT.S.W", fromWord(word(17, 20, 0, 3, 4, 32)),
         "{ int32_t tmp; std::memcpy(&tmp, &ctx->f[3], sizeof(tmp)); ctx->f[4] = FPU_CVT_S_W(tmp); }"},
        {"FPU format 1", fromWord(word(17, 1, 0, 0, 0, 5)), "// Unhandled FPU instruction: format 0x1, function 0x5"},
        {"BC1", fromWord(word(17, 8, 1, 0, 0, 0)), "// FPU branch instruction - handled elsewhere"},
    });
}

// MIPS I to III code takes the MIPS rules where they differ from the R5900's, and the R5900's text elsewhere.
TEST_F(TranslatorsEdgeCases, MipsCodeTakesMipsFloatingPointRules) {
    // From here on the same words are read under the other instruction set. Word (17, 16, 2, 3, 4,
    // 4) took its operand from ft, f[2], in the R5900 table and now takes it from fs, f[3]; a
    // translator that changed only the macro name would still fail this row.
    generator.setInstructionSet(eegen::InstructionSet::MipsIToIII);
    // The conversions to integer copy the result into the register with memcpy, because an FPU
    // register holds raw bits and a plain assignment would turn the integer back into a float.
    // CVT.W.S alone is passed fcr31, as its rounding mode is chosen at run time; ROUND, TRUNC,
    // CEIL and FLOOR carry theirs in the opcode.
    expectAll({
        {"ADD.S", fromWord(word(17, 16, 2, 3, 4, 0)), "ctx->f[4] = MIPS_FPU_ADD_S(ctx->f[3], ctx->f[2]);"},
        {"SUB.S", fromWord(word(17, 16, 2, 3, 4, 1)), "ctx->f[4] = MIPS_FPU_SUB_S(ctx->f[3], ctx->f[2]);"},
        {"MUL.S", fromWord(word(17, 16, 2, 3, 4, 2)), "ctx->f[4] = MIPS_FPU_MUL_S(ctx->f[3], ctx->f[2]);"},
        {"DIV.S", fromWord(word(17, 16, 2, 3, 4, 3)), "ctx->f[4] = MIPS_FPU_DIV_S(ctx->f[3], ctx->f[2]);"},
        {"SQRT.S reads fs", fromWord(word(17, 16, 2, 3, 4, 4)), "ctx->f[4] = MIPS_FPU_SQRT_S(ctx->f[3]);"},
        {"ROUND.W.S", fromWord(word(17, 16, 0, 3, 4, 12)),
         "{ int32_t tmp = MIPS_FPU_ROUND_W(ctx->f[3]); std::memcpy(&ctx->f[4], &tmp, sizeof(tmp)); }"},
        {"TRUNC.W.S", fromWord(word(17, 16, 0, 3, 4, 13)),
         "{ int32_t tmp = MIPS_FPU_TRUNC_W(ctx->f[3]); std::memcpy(&ctx->f[4], &tmp, sizeof(tmp)); }"},
        {"CEIL.W.S", fromWord(word(17, 16, 0, 3, 4, 14)),
         "{ int32_t tmp = MIPS_FPU_CEIL_W(ctx->f[3]); std::memcpy(&ctx->f[4], &tmp, sizeof(tmp)); }"},
        {"FLOOR.W.S", fromWord(word(17, 16, 0, 3, 4, 15)),
         "{ int32_t tmp = MIPS_FPU_FLOOR_W(ctx->f[3]); std::memcpy(&ctx->f[4], &tmp, sizeof(tmp)); }"},
        {"CVT.W.S rounds by the control register", fromWord(word(17, 16, 0, 3, 4, 36)),
         "{ int32_t tmp = MIPS_FPU_CVT_W(ctx->f[3], ctx->fcr31); std::memcpy(&ctx->f[4], &tmp, sizeof(tmp)); }"},
        {"ABS.S as on the R5900", fromWord(word(17, 16, 2, 3, 4, 5)), "ctx->f[4] = FPU_ABS_S(ctx->f[3]);"},
        {"C.EQ.S as on the R5900", fromWord(word(17, 16, 2, 3, 0, 50)),
         "ctx->fcr31 = (FPU_C_EQ_S(ctx->f[3], ctx->f[2])) ? (ctx->fcr31 | 0x800000) : (ctx->fcr31 & ~0x800000);"},
        {"CVT.S.W as on the R5900", fromWord(word(17, 20, 0, 3, 4, 32)),
         "{ int32_t tmp; std::memcpy(&tmp, &ctx->f[3], sizeof(tmp)); ctx->f[4] = FPU_CVT_S_W(tmp); }"},
    });
    // Switching back on the same generator shows that the setting is not sticky: the word that
    // just read fs must read ft again, with the R5900 macro.
    generator.setInstructionSet(eegen::InstructionSet::R5900);
    EXPECT_EQ(translate(fromWord(word(17, 16, 2, 3, 4, 4))), "ctx->f[4] = FPU_SQRT_S(ctx->f[2]);");
}

// Doubles of MIPS I to III live in even/odd register pairs named by the even register; one named by an odd register
// is a reserved instruction and stays untranslated, as every double does in R5900 code, which has none.
TEST_F(TranslatorsEdgeCases, DoublesLiveInRegisterPairs) {
    // Needed before the table because a new fixture translates as R5900, where these double
    // operations are reported as unhandled.
    generator.setInstructionSet(eegen::InstructionSet::MipsIToIII);
    // Only operands that hold a double must be even: TRUNC.W.D may write f[7] and CVT.D.S may read
    // f[5], since those are single registers. The odd-register message prints the whole word, so
    // LDC1 into f3 gives 0xD7A30000. The compares pass their condition as fn - 48: function 52
    // becomes 4 and 63 becomes 15. MADD.D uses even registers, so it is refused for its function
    // number instead.
    expectAll({
        {"ADD.D", fromWord(word(17, 17, 2, 4, 6, 0)),
         "SET_FPU_D(ctx, 6, MIPS_FPU_ADD_D(FPU_D(ctx, 4), FPU_D(ctx, 2)));"},
        {"SQRT.D reads fs", fromWord(word(17, 17, 0, 4, 6, 4)), "SET_FPU_D(ctx, 6, MIPS_FPU_SQRT_D(FPU_D(ctx, 4)));"},
        {"MOV.D", fromWord(word(17, 17, 0, 4, 6, 6)), "SET_FPU_D(ctx, 6, FPU_D(ctx, 4));"},
        {"TRUNC.W.D writes one register", fromWord(word(17, 17, 0, 4, 7, 13)),
         "{ int32_t tmp = MIPS_FPU_TRUNC_W(FPU_D(ctx, 4)); std::memcpy(&ctx->f[7], &tmp, sizeof(tmp)); }"},
        {"CVT.W.D rounds by the control register", fromWord(word(17, 17, 0, 4, 6, 36)),
         "{ int32_t tmp = MIPS_FPU_CVT_W(FPU_D(ctx, 4), ctx->fcr31); std::memcpy(&ctx->f[6], &tmp, sizeof(tmp)); }"},
        {"CVT.S.D into an odd register", fromWord(word(17, 17, 0, 4, 7, 32)),
         "ctx->f[7] = MIPS_FPU_CVT_S_D(FPU_D(ctx, 4));"},
        {"CVT.D.S of an odd register", fromWord(word(17, 16, 0, 5, 6, 33)),
         "SET_FPU_D(ctx, 6, MIPS_FPU_CVT_D_S(ctx->f[5]));"},
        {"CVT.D.W", fromWord(word(17, 20, 0, 5, 6, 33)),
         "{ int32_t tmp; std::memcpy(&tmp, &ctx->f[5], sizeof(tmp)); SET_FPU_D(ctx, 6, MIPS_FPU_CVT_D_W(tmp)); }"},
        {"C.OLT.D", fromWord(word(17, 17, 2, 4, 0, 52)),
         "ctx->fcr31 = (MIPS_FPU_C_D(4, FPU_D(ctx, 4), FPU_D(ctx, 2))) ? (ctx->fcr31 | 0x800000) : (ctx->fcr31 & "
         "~0x800000);"},
        {"C.NGT.D", fromWord(word(17, 17, 2, 4, 0, 63)),
         "ctx->fcr31 = (MIPS_FPU_C_D(15, FPU_D(ctx, 4), FPU_D(ctx, 2))) ? (ctx->fcr31 | 0x800000) : (ctx->fcr31 & "
         "~0x800000);"},
        {"LDC1", fromWord(immediateWord(53, 29, 2, 0xFFF8)),
         "{ uint64_t bits = READ64(ADD32(GPR_U32(ctx, 29), 4294967288)); double d; std::memcpy(&d, &bits, "
         "sizeof(d)); SET_FPU_D(ctx, 2, d); }"},
        {"SDC1", fromWord(immediateWord(61, 29, 2, 8)),
         "{ double d = FPU_D(ctx, 2); uint64_t bits; std::memcpy(&bits, &d, sizeof(bits)); "
         "WRITE64(ADD32(GPR_U32(ctx, 29), 8), bits); }"},
        {"ADD.D into an odd register", fromWord(word(17, 17, 2, 4, 7, 0)),
         "// Unhandled double in an odd FPU register: 0x462221C0"},
        {"C.EQ.D of an odd register", fromWord(word(17, 17, 3, 4, 0, 50)),
         "// Unhandled double in an odd FPU register: 0x46232032"},
        {"LDC1 into an odd register", fromWord(immediateWord(53, 29, 3, 0)),
         "// Unhandled double in an odd FPU register: 0xD7A30000"},
        {"CVT.D.S into an odd register", fromWord(word(17, 16, 0, 4, 7, 33)),
         "// Unhandled double in an odd FPU register: 0x460021E1"},
        {"MADD.D, which MIPS IV adds", fromWord(word(17, 17, 2, 4, 6, 33)), "// Unhandled FPU.D instruction: function 0x21"},
    });
    // Two of these words, LDC1 into f3 and CVT.D.S into f7, have just produced the odd-register
    // message. On the R5900 they must fall to the ordinary unhandled texts, which name opcode 0x35
    // and function 0x21, so the register check must not run before the instruction set is
    // considered.
    generator.setInstructionSet(eegen::InstructionSet::R5900);
    expectAll({
        {"ADD.D on the R5900", fromWord(word(17, 17, 2, 4, 6, 0)),
         "// Unhandled FPU instruction: format 0x11, function 0x0"},
        {"LDC1 on the R5900", fromWord(immediateWord(53, 29, 3, 0)), "// Unhandled opcode: 0x35"},
        {"CVT.D.S on the R5900", fromWord(word(17, 16, 0, 4, 7, 33)), "// Unhandled FPU.S instruction: function 0x21"},
        {"CVT.D.W on the R5900", fromWord(word(17, 20, 0, 5, 6, 33)), "// Unhandled FPU.W instruction: function 0x21"},
    });
}

TEST_F(TranslatorsEdgeCases, FloatLiterals) {
    // Whole values need the ".0", because 16f is not a valid C++ literal.
    EXPECT_EQ(eegen::formatFloatLiteral(16.0f), "16.0f");
    EXPECT_EQ(eegen::formatFloatLiteral(1.0f), "1.0f");
    EXPECT_EQ(eegen::formatFloatLiteral(0.0625f), "0.0625f");
    EXPECT_EQ(eegen::formatFloatLiteral(1.0f / 4096.0f), "0.000244140625f");
    // The exact value is 3.0517578125e-05; the text stops at nine significant digits, which is
    // enough for any float to read back unchanged. 1/4096 needs only nine digits, so its text
    // above is exact. An exponent form gets the suffix without an added ".0".
    EXPECT_EQ(eegen::formatFloatLiteral(1.0f / 32768.0f), "3.05175781e-05f");
    EXPECT_EQ(eegen::formatFloatLiteral(-2.5f), "-2.5f");
    EXPECT_EQ(eegen::formatFloatLiteral(32768.0f), "32768.0f");
    // C++ has no numeric literal for infinity, so the text is the <cmath> macro, with a minus sign
    // in front for the negative one and no "f" suffix, which would make it a different identifier.
    EXPECT_EQ(eegen::formatFloatLiteral(std::numeric_limits<float>::infinity()), "INFINITY");
    EXPECT_EQ(eegen::formatFloatLiteral(-std::numeric_limits<float>::infinity()), "-INFINITY");
    EXPECT_EQ(eegen::formatFloatLiteral(std::nanf("")), "INFINITY");
}

// Here fn picks the group and, for several groups, sa picks the operation inside it: fn 8 with sa
// 0 is PADDW and with sa 20 PADDSH, while fn 40 with sa 0 is unassigned. The rows therefore cover
// both unhandled messages, one that prints fn and one that prints sa.
TEST_F(TranslatorsEdgeCases, MmiExamples) {
    // Halfword shifts use just four bits of sa, so 17 must become 1; _mm_slli_epi16 given 17 would
    // clear every lane. Word shifts keep all five bits, so 31 passes through. The
    // multiply-accumulate rows join hi and lo into one 64-bit value, add the product and store
    // each half sign-extended; the forms ending in 1 do this on hi1 and lo1, and must not touch
    // the first pair.
    expectAll({
        {"PADDW", fromWord(word(28, 5, 6, 4, 0, 8)),
         "SET_GPR_VEC(ctx, 4, PS2_PADDW(GPR_VEC(ctx, 5), GPR_VEC(ctx, 6)));"},
        {"PSLLH by 3", fromWord(word(28, 0, 6, 4, 3, 52)), "SET_GPR_VEC(ctx, 4, _mm_slli_epi16(GPR_VEC(ctx, 6), 3));"},
        {"PSLLH by 17 shifts by 1", fromWord(word(28, 0, 6, 4, 17, 52)),
         "SET_GPR_VEC(ctx, 4, _mm_slli_epi16(GPR_VEC(ctx, 6), 1));"},
        {"PSRAW by 31", fromWord(word(28, 0, 6, 4, 31, 63)), "SET_GPR_VEC(ctx, 4, _mm_srai_epi32(GPR_VEC(ctx, 6), 31));"},
        {"PMTHL sa 1", fromWord(word(28, 5, 0, 0, 1, 49)), "// Unhandled PMTHL instruction: function 0x1"},
        {"MMI1 sa 0", fromWord(word(28, 5, 6, 4, 0, 40)), "// Unhandled MMI1 instruction: function 0x0"},
        {"MMI function 5", fromWord(word(28, 5, 6, 4, 0, 5)), "// Unhandled MMI instruction: function 0x5"},
        {"PABSW", fromWord(word(28, 0, 6, 4, 1, 40)), "SET_GPR_VEC(ctx, 4, PS2_PABSW(GPR_VEC(ctx, 6)));"},
        {"PADDSH", fromWord(word(28, 5, 6, 4, 20, 8)),
         "SET_GPR_VEC(ctx, 4, _mm_adds_epi16(GPR_VEC(ctx, 5), GPR_VEC(ctx, 6)));"},
        {"PADDUW", fromWord(word(28, 5, 6, 4, 16, 40)),
         "SET_GPR_VEC(ctx, 4, ps2_paddu32(GPR_VEC(ctx, 5), GPR_VEC(ctx, 6)));"},
        {"QFSRV", fromWord(word(28, 5, 6, 4, 27, 40)),
         "SET_GPR_VEC(ctx, 4, PS2_QFSRV(GPR_VEC(ctx, 5), GPR_VEC(ctx, 6), ctx->sa & 0x7F));"},
        {"PMFHL.SLW", fromWord(word(28, 0, 0, 4, 2, 48)), "SET_GPR_VEC(ctx, 4, PS2_PMFHL_SLW(ctx->hi, ctx->lo));"},
        {"MFHI1", fromWord(word(28, 0, 0, 4, 0, 16)), "SET_GPR_U64(ctx, 4, ctx->hi1);"},
        {"MADD1 without rd", fromWord(word(28, 5, 6, 0, 0, 32)),
         "{ uint64_t acc = Ps2HiLoToU64(ctx->hi1, ctx->lo1); int64_t prod = (int64_t)GPR_S32(ctx, 5) * "
         "(int64_t)GPR_S32(ctx, 6); int64_t result = acc + prod; ctx->lo1 = Ps2SignExt32ToU64((uint32_t)result); "
         "ctx->hi1 = Ps2SignExt32ToU64((uint32_t)(result >> 32)); }"},
        {"MADD with rd", fromWord(word(28, 5, 6, 4, 0, 0)),
         "{ uint64_t acc = Ps2HiLoToU64(ctx->hi, ctx->lo); int64_t prod = (int64_t)GPR_S32(ctx, 5) * "
         "(int64_t)GPR_S32(ctx, 6); int64_t result = acc + prod; ctx->lo = Ps2SignExt32ToU64((uint32_t)result); "
         "ctx->hi = Ps2SignExt32ToU64((uint32_t)(result >> 32)); SET_GPR_S32(ctx, 4, (int32_t)result); }"},
    });
    // Every multiply-accumulate form with rd 0 leaves the GPR alone.
    for (uint32_t fn : {0u, 1u, 2u, 3u, 24u, 25u, 32u, 33u}) {
        // The word sets rs 5 and rt 6 but leaves rd 0, the case in which just the hi and lo pair
        // is updated.
        const std::string text = translate(fromWord(word(28, 5, 6, 0, 0, fn)));
        // The bare prefix matches every width of the setter, SET_GPR_S32 as well as SET_GPR_VEC,
        // so the check does not depend on which one a form would use.
        EXPECT_EQ(text.find("SET_GPR"), std::string::npos) << fn;
    }
}

// VIADDI has a five-bit signed immediate: 15 stays 15, while 16 and 31 become -16 and -1 by
// subtracting 32. VILWR.yz loads a single word, from the first selected lane, so y gives offset 4;
// VISWR.xw stores to each selected lane, at offsets 0 and 12. VCALLMS keeps the instruction index
// 0x10 in vu0_tpc but passes a byte address, 0x10 * 8 = 0x80.
TEST_F(TranslatorsEdgeCases, VuMasksSelectorsAndAccumulator) {
    // _mm_set_epi32 takes the highest lane first, so the mask reads w, z, y, x: .xyz is (0, -1,
    // -1, -1) and .xy is (0, 0, -1, -1). Lanes with -1 take the new result and the others keep the
    // old value. A full mask removes the blend on accumulator writes, but VADD to a register keeps
    // it, so the two forms have to be expected separately.
    expectAll({
        {"VADDA with mask 15 stays unmasked", fromWord(vuSpecial2(0xF, 2, 1, 40)),
         "ctx->vu0_acc = PS2_VADD(ctx->vu0_vf[1], ctx->vu0_vf[2]);"},
        {"VADDA.xyz", fromWord(vuSpecial2(0xE, 2, 1, 40)),
         "ctx->vu0_acc = _mm_blendv_ps(ctx->vu0_acc, PS2_VADD(ctx->vu0_vf[1], ctx->vu0_vf[2]), "
         "_mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));"},
        {"VADDA with mask 0", fromWord(vuSpecial2(0x0, 2, 1, 40)),
         "ctx->vu0_acc = _mm_blendv_ps(ctx->vu0_acc, PS2_VADD(ctx->vu0_vf[1], ctx->vu0_vf[2]), "
         "_mm_castsi128_ps(_mm_set_epi32(0, 0, 0, 0)));"},
        {"VADD.xy", fromWord(vuWord(0xC, 2, 1, 3, 40)),
         "{ __m128 res = PS2_VADD(ctx->vu0_vf[1], ctx->vu0_vf[2]); __m128i mask = _mm_set_epi32(0, 0, -1, -1); "
         "ctx->vu0_vf[3] = PS2_VBLEND(ctx->vu0_vf[3], res, _mm_castsi128_ps(mask)); }"},
        {"VADD.xyzw keeps its mask", fromWord(vuWord(0xF, 2, 1, 3, 40)),
         "{ __m128 res = PS2_VADD(ctx->vu0_vf[1], ctx->vu0_vf[2]); __m128i mask = _mm_set_epi32(-1, -1, -1, -1); "
         "ctx->vu0_vf[3] = PS2_VBLEND(ctx->vu0_vf[3], res, _mm_castsi128_ps(mask)); }"},
        {"VADDx", fromWord(vuWord(0xF, 2, 1, 3, 0)),
         "{ __m128 res = PS2_VADD(ctx->vu0_vf[1], _mm_shuffle_ps(ctx->vu0_vf[2], ctx->vu0_vf[2], "
         "_MM_SHUFFLE(0,0,0,0))); __m128i mask = _mm_set_epi32(-1, -1, -1, -1); ctx->vu0_vf[3] = "
         "_mm_blendv_ps(ctx->vu0_vf[3], res, _mm_castsi128_ps(mask)); }"},
        {"VMADDw", fromWord(vuWord(0x8, 2, 1, 3, 11)),
         "{ __m128 mul_res = PS2_VMUL(ctx->vu0_vf[1], _mm_shuffle_ps(ctx->vu0_vf[2], ctx->vu0_vf[2], "
         "_MM_SHUFFLE(3,3,3,3))); __m128 res = PS2_VADD(ctx->vu0_acc, mul_res); __m128i mask = _mm_set_epi32(0, 0, "
         "0, -1); ctx->vu0_vf[3] = _mm_blendv_ps(ctx->vu0_vf[3], res, _mm_castsi128_ps(mask)); }"},
        {"VOPMULA ignores the mask", fromWord(vuSpecial2(0x1, 2, 1, 46)),
         "{ __m128 fs_v = ctx->vu0_vf[1]; __m128 ft_v = ctx->vu0_vf[2]; __m128 res = PS2_VMUL(_mm_shuffle_ps(fs_v, "
         "fs_v, 0xC9), _mm_shuffle_ps(ft_v, ft_v, 0xD2)); __m128i mask = _mm_set_epi32(0, -1, -1, -1); ctx->vu0_acc "
         "= _mm_blendv_ps(ctx->vu0_acc, res, _mm_castsi128_ps(mask)); }"},
        {"VIADDI 16 prints -16", fromWord(vuWord(0, 2, 1, 16, 50)), "ctx->vi[2] = ctx->vi[1] + -16;"},
        {"VIADDI 31 prints -1", fromWord(vuWord(0, 2, 1, 31, 50)), "ctx->vi[2] = ctx->vi[1] + -1;"},
        {"VIADDI 15", fromWord(vuWord(0, 2, 1, 15, 50)), "ctx->vi[2] = ctx->vi[1] + 15;"},
        {"VILWR.yz", fromWord(vuSpecial2(0x6, 2, 1, 62)),
         "{ uint32_t addr = 0x11004000u + (((uint32_t)(ctx->vi[1] & 0xFF)) << 4) + 4u; ctx->vi[2] = "
         "static_cast<uint16_t>(READ32(addr)); }"},
        {"VISWR.xw", fromWord(vuSpecial2(0x9, 2, 1, 63)),
         "{ const uint32_t base = 0x11004000u + (((uint32_t)(ctx->vi[1] & 0xFF)) << 4); const uint32_t v = "
         "(uint32_t)(uint16_t)ctx->vi[2]; WRITE32(base + 0u, v); WRITE32(base + 12u, v); }"},
        {"VCALLMS 0x10", fromWord(word(18, 0x1C, 0, 0, 0x10, 56)),
         "{     ctx->vu0_tpc = 0x10;     runtime->executeVU0Microprogram(rdram, ctx, 0x80); }"},
        {"VCALLMSR", fromWord(word(18, 0x1C, 0, 0, 0, 57)),
         "{     uint16_t instr_index = (uint16_t)(ctx->vu0_cmsar0 & 0x1FF);     uint32_t target_byte_addr = "
         "(uint32_t)instr_index << 3;     ctx->vu0_tpc = instr_index;     runtime->vu0StartMicroProgram(rdram, ctx, "
         "target_byte_addr); }"},
        {"CFC2 of vi0", fromWord(word(18, 2, 4, 0, 0, 0)), "SET_GPR_S32(ctx, 4, ctx->vi[0]);"},
        {"CFC2 reserved 24", fromWord(word(18, 2, 4, 24, 0, 0)), "SET_GPR_U32(ctx, 4, 0); // CFC2: reserved CCR 24"},
        {"CTC2 to vi0", fromWord(word(18, 6, 4, 0, 0, 0)), "// CTC2: write to vi0 (CCR 0) ignored, hardwired zero"},
        {"CTC2 reserved 23", fromWord(word(18, 6, 4, 23, 0, 0)), "// CTC2: reserved CCR 23 ignored (GPR_U32(ctx, 4))"},
        {"BC2", fromWord(word(18, 8, 1, 0, 0, 0)), "// BC2 (Condition: 0x1) - Handled by branch logic"},
        {"VNOP", fromWord(vuSpecial2(0, 0, 0, 47)), "// NOP operation, no action needed for VU0"},
        {"VU0 special-2 index 0x44", fromWord(vuSpecial2(0xF, 0, 0, 0x44)), "// Unhandled VU0 Special2 function: 0x44"},
        {"VU0 special-1 0x3B", fromWord(vuWord(0xF, 0, 0, 0, 0x3B)), "// Unhandled VU0 Special1 function: 0x3B"},
        {"COP2 format 3", fromWord(word(18, 3, 0, 0, 0, 0)), "// Unhandled COP2 format: 0x3"},
    });
}

TEST_F(TranslatorsEdgeCases, VuConversionScales) {
    // The two tables are reciprocals, entry by entry, for 0, 4, 12 and 15 fraction bits: 4 bits
    // give 0.0625 one way and 16 the other. The strings must match what formatFloatLiteral prints,
    // as the FloatLiterals test pins it.
    const char* const intToFloat[] = {"1.0f", "0.0625f", "0.000244140625f", "3.05175781e-05f"};
    const char* const floatToInt[] = {"1.0f", "16.0f", "4096.0f", "32768.0f"};
    for (uint32_t n = 0; n < 4; ++n) {
        // Just the call and its scale are searched for, so the rest of the statement may change
        // without failing here. Indices 16 to 19 convert to float and 20 to 23 to integer, with n
        // choosing the scale in both.
        EXPECT_NE(translate(fromWord(vuSpecial2(0xF, 2, 1, 16 + n))).find(std::string("_mm_set1_ps(") + intToFloat[n]),
                  std::string::npos);
        EXPECT_NE(translate(fromWord(vuSpecial2(0xF, 2, 1, 20 + n))).find(std::string("ps2VuFtoi(src, ") + floatToInt[n]),
                  std::string::npos);
    }
}

TEST(TranslatorsAccDestMask, LeavesShortOrUnrelatedStatementsAlone) {
    eegen::Instruction instruction;
    // A partial mask, x alone, is set so that masking would be wanted; the next two statements
    // must come back unchanged because of their text and not because of the mask.
    instruction.vectorField = 0x8;
    EXPECT_EQ(eegen::accDestMask(instruction, "short;"), "short;");
    // Long enough to be examined, but it assigns vu0_q, so there is no accumulator write to wrap.
    EXPECT_EQ(eegen::accDestMask(instruction, "ctx->vu0_q = 1.0f; // long enough"), "ctx->vu0_q = 1.0f; // long enough");
    // With all four lanes selected a blend would change nothing, so even a statement with two
    // accumulator writes is returned as it is.
    instruction.vectorField = 0xF;
    EXPECT_EQ(eegen::accDestMask(instruction, "ctx->vu0_acc = x; ctx->vu0_acc = y;"),
              "ctx->vu0_acc = x; ctx->vu0_acc = y;");
}

// Calls accDestMask directly on made-up text, which shows that it works on the string: the value
// between the last "ctx->vu0_acc = " and its semicolon is wrapped in a blend, and the closing
// brace after it is kept.
TEST(TranslatorsAccDestMask, MasksTheLastAccumulatorWrite) {
    eegen::Instruction instruction;
    instruction.vectorField = 0x9;  // x and w
    // The first write stays plain and just b is blended. Mask 0x9 becomes (-1, 0, 0, -1), which
    // reads the same in either lane order, so this case cannot detect a reversed mask; the
    // VADDA.xyz row can.
    EXPECT_EQ(eegen::accDestMask(instruction, "{ ctx->vu0_acc = a; ctx->vu0_acc = b; }"),
              "{ ctx->vu0_acc = a; ctx->vu0_acc = _mm_blendv_ps(ctx->vu0_acc, b, "
              "_mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, -1))); }");
}

}  // namespace
