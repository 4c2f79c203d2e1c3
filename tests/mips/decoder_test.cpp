// Tests of the R5900 decoder's record: fields, classification, refinements, targets and cached text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "eegen/r5900_decoder.h"
#include "mips/r5900.h"

namespace {

using eegen::Instruction;
using eegen::R5900Decoder;

// Feeds single instruction words to the decoder and checks the record that comes back, with an
// arbitrary default address and no text unless asked. The tests take two routes. Most go through
// this helper and see the outcome of a full decode, with the many yes/no fields packed into one
// bit set for the table of words. The later ones strip a decoded record down to its fields and
// call one refinement on it directly, so that a flag found set afterwards must come from that
// call. The decoder keeps nothing between calls that these tests depend on, so a temporary one
// serves here.
Instruction decode(uint32_t raw, uint32_t address = 0x00100000, bool withText = false) {
    return R5900Decoder().decodeInstruction(address, raw, withText);
}

// A record with the decoder's own fields of a word and every flag clear, for the refinement operations.
Instruction fieldsOnly(uint32_t raw) {
    Instruction const decoded = decode(raw);
    // A fresh record rather than a copy of the decoded one: the full decode has already classified
    // the word, and its flags would hide what a refinement sets. Members not copied below keep
    // their initial values, so a new field that a refinement reads has to be added to this list.
    Instruction instruction;
    instruction.address = decoded.address;
    instruction.raw = decoded.raw;
    instruction.opcode = decoded.opcode;
    instruction.rs = decoded.rs;
    instruction.rt = decoded.rt;
    instruction.rd = decoded.rd;
    instruction.sa = decoded.sa;
    instruction.function = decoded.function;
    instruction.immediate = decoded.immediate;
    instruction.simmediate = decoded.simmediate;
    instruction.target = decoded.target;
    return instruction;
}

// The record's flags as one set, so that a table row names the flags it expects set and those it expects clear.
enum RecordFlag : uint32_t {
    // One bit per flag lets a table row join its expectations with |. A new flag needs a bit here
    // and a pair in flagsOf; without the pair, its bit is never reported as set.
    kBranch = 1u << 0,
    kJump = 1u << 1,
    kCall = 1u << 2,
    kReturn = 1u << 3,
    kDelaySlot = 1u << 4,
    kLoad = 1u << 5,
    kStore = 1u << 6,
    kMultimedia = 1u << 7,
    kMmi = 1u << 8,
    kVu = 1u << 9,
    kUsesVu = 1u << 10,
    kGpr = 1u << 11,
    kFpr = 1u << 12,
    kVfr = 1u << 13,
    kVir = 1u << 14,
    kMemory = 1u << 15,
    kControl = 1u << 16,
    kWritesQ = 1u << 17,
    kMovesToVir = 1u << 18,
};

// Packs the separate bool members into RecordFlag bits, so one comparison can test several of
// them. A plain jr $ra, for instance, has at least kJump, kDelaySlot and kReturn in the result.
uint32_t flagsOf(const Instruction& i) {
    const std::pair<bool, RecordFlag> flags[] = {
        {i.isBranch, kBranch},         {i.isJump, kJump},
        {i.isCall, kCall},             {i.isReturn, kReturn},
        {i.hasDelaySlot, kDelaySlot},  {i.isLoad, kLoad},
        {i.isStore, kStore},           {i.isMultimedia, kMultimedia},
        {i.isMMI, kMmi},               {i.isVU, kVu},
        {i.usesVectorUnit, kUsesVu},   {i.modifiesGPR, kGpr},
        {i.modifiesFPR, kFpr},         {i.modifiesVFR, kVfr},
        {i.modifiesVIR, kVir},         {i.modifiesMemory, kMemory},
        {i.modifiesControl, kControl}, {i.writesQ, kWritesQ},
        {i.movesToVIR, kMovesToVir}};
    uint32_t set = 0;
    for (const auto& [value, flag] : flags) set |= value ? uint32_t(flag) : 0u;
    return set;
}

TEST(MipsDecoder, WordZeroIsANopWithDefaults) {
    Instruction const nop = decode(0, 0x80001000);
    EXPECT_EQ(nop.address, 0x80001000u);
    // The fields are joined with |, so the result is zero only if each of them is zero.
    EXPECT_EQ(nop.opcode | nop.rs | nop.rt | nop.rd | nop.sa | nop.function, 0u);
    EXPECT_FALSE(nop.isBranch || nop.isJump || nop.isCall || nop.isReturn || nop.hasDelaySlot);
    EXPECT_FALSE(nop.modifiesGPR || nop.modifiesControl || nop.modifiesMemory);
    // 15 is 0b1111, all four vector components; it is the value a word without a component mask
    // gets.
    EXPECT_EQ(nop.vectorField, 15);
    EXPECT_TRUE(nop.disassembly.empty());
    EXPECT_FALSE(nop.isMmio);
    EXPECT_EQ(nop.mmioAddress, 0u);
}

TEST(MipsDecoder, FieldsOfAWord) {
    Instruction const lw = decode(0x8FBFFFF0);  // lw $ra, -0x10($sp)
    // The top six bits of 0x8FBFFFF0 are 100011, or 35, followed by 11101 (29) for rs and 11111
    // (31) for rt.
    EXPECT_EQ(lw.opcode, 35u);
    EXPECT_EQ(lw.rs, 29u);
    EXPECT_EQ(lw.rt, 31u);
    EXPECT_EQ(lw.immediate, 0xFFF0u);
    // The 16-bit 0xFFF0 is sign-extended to 32 bits, which gives -16 as an unsigned value.
    EXPECT_EQ(lw.simmediate, 0xFFFFFFF0u);
    // The low 26 bits are stored even though a load has no jump target: the fields are cut from
    // the word whatever its format.
    EXPECT_EQ(lw.target, 0x3BFFFF0u);
    EXPECT_EQ(lw.raw, 0x8FBFFFF0u);
}

// A branch target is address + 4 + (simmediate << 2), computed modulo 2^32. The cases cover a
// branch to itself, both directions of wrapping and a word that is no branch.
TEST(MipsDecoder, BranchTargets) {
    R5900Decoder const decoder;
    Instruction const back = decode(0x1000FFFF, 0x00100000);  // b . + 4 + (-1 << 2)
    EXPECT_EQ(back.simmediate, 0xFFFFFFFFu);
    EXPECT_EQ(decoder.getBranchTarget(back), 0x00100000u);
    // 0xFFFFFFF0 + 4 is 0xFFFFFFF4; adding 0x7FFF << 2, or 0x1FFFC, passes 2^32 and leaves
    // 0x0001FFF0.
    EXPECT_EQ(decoder.getBranchTarget(decode(0x10007FFF, 0xFFFFFFF0)), 0x0001FFF0u);  // wraps past the top
    // The offset is -0x8000 << 2, or -0x20000, so 4 - 0x20000 wraps to 0xFFFE0004.
    EXPECT_EQ(decoder.getBranchTarget(decode(0x10008000, 0x00000000)), 0xFFFE0004u);  // wraps below zero
    EXPECT_EQ(decoder.getBranchTarget(decode(0x24040001)), 0u);                      // not a branch
}

// The target takes its top four bits from address + 4, not from the jump's own address, and the
// rest from the 26-bit field shifted left by two. The two differ only when the jump is the last
// word of a 256 MB region.
TEST(MipsDecoder, JumpTargetsTakeTheDelaySlotRegion) {
    R5900Decoder const decoder;
    // The jump is in region 0 but its delay slot is at 0x10000000, so a zero field leads there.
    EXPECT_EQ(decoder.getJumpTarget(decode(0x0C000000, 0x0FFFFFFC)), 0x10000000u);
    // One word earlier the delay slot is still in region 0, and the largest field, 0x3FFFFFF << 2,
    // gives 0x0FFFFFFC.
    EXPECT_EQ(decoder.getJumpTarget(decode(0x0BFFFFFF, 0x0FFFFFF8)), 0x0FFFFFFCu);
    EXPECT_EQ(decoder.getJumpTarget(decode(0x08000010, 0xFFFFFFFC)), 0x00000040u);  // address + 4 wraps to 0
    EXPECT_EQ(decoder.getJumpTarget(decode(0x0C040000, 0x80001000)), 0x80100000u);
    // Zero means that no static target exists. It cannot be told from a computed target of zero by
    // the value alone.
    EXPECT_EQ(decoder.getJumpTarget(decode(0x0320F809)), 0u);  // jalr has no static target
}

// One row of expectations. A flag named in neither mask is not checked, so a row can leave a
// detail open: the "sw" row requires kMemory but says nothing about kStore. Both masks must be
// free of common bits, or the row can't pass.
struct FlagCase {
    // Appears only in failure messages; the word alone decides what is decoded.
    const char* what;
    uint32_t word;
    uint32_t set;    // RecordFlag bits expected set
    uint32_t clear;  // RecordFlag bits expected clear
};

// The classification and effect summary, one word per row.
const FlagCase kFlagCases[] = {
    // integer, FPU and SPECIAL groups
    {"lw $ra, -0x10($sp)", 0x8FBFFFF0, kLoad | kGpr, kStore},
    {"addu $a0, $a0, $zero", 0x00802021, kGpr, kFpr | kMemory | kControl},
    {"addu $zero, ...", 0x00800021, 0, kGpr | kFpr | kMemory | kControl},
    {"sw", 0xAFBF0014, kMemory, kGpr | kFpr | kControl},
    {"lwc1", 0xC7A0FFFC, kFpr, kGpr | kMemory | kControl},
    {"add.s", 0x46000000, kFpr, kGpr | kMemory | kControl},
    {"mult $t1, $zero, $zero", 0x00004818, kGpr | kControl, kFpr | kMemory},
    {"multu", 0x00000019, kControl, kGpr | kFpr | kMemory},
    {"mthi", 0x00800011, kControl, kGpr | kFpr | kMemory},
    {"mfhi $a0", 0x00002010, kGpr, kFpr | kMemory | kControl},
    {"syscall", 0x0000000C, kControl, kGpr | kFpr | kMemory},
    {"teq", 0x00000034, kControl, kGpr | kFpr | kMemory},
    {"tgei", 0x04080000, kControl, kGpr | kFpr | kMemory},
    {"mtc0", 0x408C8000, 0, kGpr | kFpr | kMemory | kControl},
    {"dsll $s6, $t8, 18", 0x0018B4B8, kGpr, kFpr | kMemory | kControl},
    // returns, jumps and branches
    {"jr $ra", 0x03E00008, kJump | kDelaySlot | kReturn, kGpr},
    {"jr $t0", 0x01000008, kJump, kReturn},
    {"eret", 0x42000018, kReturn | kControl, kDelaySlot},
    {"jalr $t9", 0x0320F809, kJump | kCall | kDelaySlot | kGpr, 0},
    {"jalr $zero, $ra links nowhere", 0x03E00009, 0, kGpr},
    {"b . + 4 + (-1 << 2)", 0x1000FFFF, kBranch | kDelaySlot, 0},
    {"bal", 0x0411FFFF, kBranch | kCall | kGpr, 0},
    {"jal", 0x0C040000, kJump | kCall | kGpr, 0},
    {"j", 0x08040000, kJump, kCall},
    // quadword, vector and conditional memory
    {"lq", 0x7BA40010, kMultimedia, kMmi | kVu | kUsesVu},
    {"sq", 0x7FA4FFF0, kMultimedia, kMmi | kVu | kUsesVu},
    {"lqc2", 0xDBFFFFFF, kVu | kVfr | kMultimedia | kUsesVu | kLoad, 0},
    {"sqc2", 0xF8000000, kVu | kMemory | kStore, 0},
    {"sc $a0, 0($a1)", 0xE0A40000, kStore | kControl | kGpr | kMemory, 0},
    {"ll $zero, 0($zero)", 0xC0000000, kLoad | kControl, kGpr},
    // MMI
    {"paddw $v1, ...", 0x70001808, kMmi | kMultimedia | kGpr, kVu | kUsesVu},
    {"pmultw", 0x70000309, kControl, 0},
    {"pmthi", 0x71000229, kControl, kGpr},
    {"div1", 0x7000001A, kControl, kGpr},
    {"mflo1", 0x70002012, kGpr, kControl},
    // VU0 macro operations and COP2 moves
    {"vdiv $Q, $vf21z, $vf0y", 0x4B60ABBC, kWritesQ, 0},
    {"vmtir", 0x4A5683FC, kMovesToVir, kVfr},
    {"vrinit", 0x4A20043E, 0, kVfr},
    {"vadd.xw", 0x4B221528, kVfr | kControl | kVu, 0},
    {"viadd", 0x4A1B37F0, kVir, kVfr},
    {"vnop", 0x4A0002FF, 0, kVfr | kControl},
    {"vilwr", 0x4B1B2BFE, kLoad | kVir, 0},
    {"viswr", 0x4B006BFF, kStore | kMemory, kVir},
    {"qmfc2", 0x482A8001, kGpr | kVu, 0},
    {"qmtc2", 0x48B08001, kVfr, 0},
    {"ctc2", 0x48C78001, kControl, 0},
    {"bc2f", 0x4900FFFF, kBranch | kDelaySlot | kControl, 0},
};

TEST(MipsDecoder, FlagsOfEachWord) {
    for (const FlagCase& c : kFlagCases) {
        uint32_t const flags = flagsOf(decode(c.word));
        // Comparing with c.set itself demands all of its bits; a test for nonzero would accept any
        // one of them. A row whose set is 0 passes here and rests on its clear mask.
        EXPECT_EQ(flags & c.set, c.set) << c.what;
        EXPECT_EQ(flags & c.clear, 0u) << c.what;
    }
}

// The low six bits choose the sub-table (0x08 MMI0, 0x28 MMI1, 0x09 MMI2, 0x29 MMI3) and the sa
// field chooses the entry. For 0x700006E8 the low bits are 0x28 and 0x6E8 >> 6 is 27, so it is
// entry 27 of MMI1.
TEST(MipsDecoder, MmiSubTables) {
    Instruction const paddw = decode(0x70001808);  // MMI0 sa 0
    EXPECT_EQ(paddw.mmiType, 0);
    EXPECT_EQ(paddw.mmiFunction, 0);
    Instruction const qfsrv = decode(0x700006E8);  // MMI1 sa 27
    EXPECT_EQ(qfsrv.mmiType, 1);
    EXPECT_EQ(qfsrv.mmiFunction, 27);
    EXPECT_EQ(decode(0x70000309).mmiType, 2);  // pmultw: MMI2 sa 12
    EXPECT_EQ(decode(0x71000229).mmiType, 3);  // pmthi: MMI3 sa 8
    EXPECT_EQ(decode(0x70002130).pmfhlVariation, 4);  // pmfhl.sh
    // Here sa is 7, which names no pmfhl form; 255 marks that.
    EXPECT_EQ(decode(0x700021F0).pmfhlVariation, 255);
}

// An unassigned function is no hard error: the decoder prints one line and still returns a record
// marked as MMI.
TEST(MipsDecoder, UnknownMmiFunctionIsReportedAndDecoded) {
    testing::internal::CaptureStderr();
    Instruction const unknown = decode(0x70000005);
    // Reading the captured text also ends the capture, which has to happen before the next
    // CaptureStderr, since GoogleTest allows only one at a time.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown MMI function: 5\n");
    EXPECT_TRUE(unknown.isMMI);
    testing::internal::CaptureStderr();
    decode(0x7000002A);
    // The number is printed in hexadecimal without a prefix, which the first case, 5, could not
    // show.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown MMI function: 2a\n");
}

// The four bits 21 to 24 are the component mask. Some operations read the same bits as two
// selectors instead, fsf from the lower pair and ftf from the upper. The codes in the comments
// below come from the word's bits 6 to 10 times four plus its two lowest bits: for 0x3BD that is
// 14 * 4 + 1 = 57.
TEST(MipsDecoder, VectorFieldAndFieldSelectors) {
    Instruction const vdiv = decode(0x4A00ABBC | 0x01600000);  // vdiv $Q, $vf21z, $vf0y
    // 0x01600000 sets bits 24, 22 and 21, so the mask is 1011, the lower pair 11 is 3 and the
    // upper pair 10 is 2.
    EXPECT_EQ(vdiv.vectorField, 0xB);
    EXPECT_EQ(vdiv.fsf, 3);
    EXPECT_EQ(vdiv.ftf, 2);
    Instruction const vsqrt = decode(0x4A0003BD | 0x01800000);  // code 57: ftf only
    EXPECT_EQ(vsqrt.fsf, 0);
    EXPECT_EQ(vsqrt.ftf, 3);
    Instruction const vmtir = decode(0x4A5683FC);  // code 60: fsf only, moves to a VI register
    EXPECT_EQ(vmtir.fsf, 2);
    EXPECT_EQ(vmtir.ftf, 0);
    Instruction const vrinit = decode(0x4A00043E | 0x00200000);  // code 66
    EXPECT_EQ(vrinit.fsf, 1);
    Instruction const vadd = decode(0x4B221528);  // vadd.xw
    EXPECT_EQ(vadd.vectorField, 9);
    // The mask 1001 would read as fsf 1 and ftf 2, so zeros here show that the selectors are
    // filled only for operations that use them.
    EXPECT_EQ(vadd.fsf | vadd.ftf, 0);
    EXPECT_EQ(decode(0x00802021).vectorField, 15);
    // Bits 21 to 24 of this word hold 1, yet the default stays, because they belong to the move's
    // own encoding.
    EXPECT_EQ(decode(0x48200001).vectorField, 15);  // COP2 move, not a macro operation
}

TEST(MipsDecoder, TextOnRequestAndCached) {
    // Not const, because the stored text is replaced further down.
    Instruction withText = decode(0x27BDFFF0, 0x00100000, true);
    EXPECT_EQ(withText.disassembly, "addiu       $sp, $sp, -0x10");
    Instruction const withoutText = decode(0x27BDFFF0, 0x00100000, false);
    EXPECT_TRUE(withoutText.disassembly.empty());
    // With no stored text, the call has to build it from the record's address and raw word, and
    // must arrive at the same string as the eager decode.
    EXPECT_EQ(R5900Decoder::disassembleInstruction(withoutText), withText.disassembly);
    EXPECT_EQ(R5900Decoder::disassembleInstruction(0x00100000, 0x27BDFFF0), withText.disassembly);
    // A stored text is returned as it is, not computed again.
    withText.disassembly = "cached";
    EXPECT_EQ(R5900Decoder::disassembleInstruction(withText), "cached");
    // The address matters to the text too: the name is made from the target, whose region comes
    // from the delay slot at 0x10000000.
    EXPECT_EQ(eegen::disassembleRabbitizerInstruction(orvane::mips::Instr(0x0C000000, 0x0FFFFFFC)),
              "jal         func_10000000");
}

// The query methods must give the same answers as the record's flags. Positive and negative
// answers are both checked, so a query tied to the wrong flag shows up.
TEST(MipsDecoder, QueriesMirrorTheRecord) {
    R5900Decoder const decoder;
    Instruction const jal = decode(0x0C000000);
    EXPECT_TRUE(decoder.isJumpInstruction(jal) && decoder.isCallInstruction(jal) && decoder.hasDelaySlot(jal));
    EXPECT_FALSE(decoder.isBranchInstruction(jal) || decoder.isReturnInstruction(jal));
    Instruction const sw = decode(0xAFBF0014);
    EXPECT_TRUE(decoder.isStore(sw));
    EXPECT_FALSE(decoder.isLoad(sw) || decoder.isMMIInstruction(sw) || decoder.isVUInstruction(sw));
    EXPECT_TRUE(decoder.isMMIInstruction(decode(0x70000008)));
    EXPECT_TRUE(decoder.isVUInstruction(decode(0x4B221528)));
    EXPECT_TRUE(decoder.isReturnInstruction(decode(0x03E00008)));
}

// The refinements decodeInstruction does not apply, each on a record with only its fields filled.
TEST(MipsDecoder, RegimmRefinement) {
    // The rt field selects the operation here: 16 is bltzal, 3 bgezl, 14 tnei and 25 mtsah.
    R5900Decoder const decoder;
    Instruction bltzal = fieldsOnly(0x0410FFFF);
    decoder.decodeRegimm(bltzal);
    // The linking form also counts as a call and a register write, because it stores the return
    // address in $ra.
    EXPECT_TRUE(bltzal.isBranch && bltzal.isCall && bltzal.hasDelaySlot && bltzal.modifiesGPR &&
                bltzal.modifiesControl);
    Instruction bgezl = fieldsOnly(0x0403FFFF);
    decoder.decodeRegimm(bgezl);
    EXPECT_TRUE(bgezl.isBranch && bgezl.hasDelaySlot);
    EXPECT_FALSE(bgezl.isCall);
    Instruction tnei = fieldsOnly(0x040E0000);
    decoder.decodeRegimm(tnei);
    // A trap can divert control without being a branch, so only the control effect is set.
    EXPECT_TRUE(tnei.modifiesControl);
    EXPECT_FALSE(tnei.isBranch);
    Instruction mtsah = fieldsOnly(0x04190000);
    decoder.decodeRegimm(mtsah);
    EXPECT_TRUE(mtsah.isMultimedia && mtsah.modifiesControl);
    Instruction unknown = fieldsOnly(0x0404052D);
    // Capturing starts after fieldsOnly has run its own decode, so the text compared comes from
    // decodeRegimm alone.
    testing::internal::CaptureStderr();
    decoder.decodeRegimm(unknown);
    // rt is 4, which has no operation. The whole word is printed in hexadecimal, without its
    // leading zero.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown REGIMM instruction: 404052d\n");
    EXPECT_FALSE(unknown.modifiesControl);
}

TEST(MipsDecoder, CoprocessorRefinements) {
    R5900Decoder const decoder;
    Instruction mfc0 = fieldsOnly(0x401D8000);
    decoder.decodeCOP0(mfc0);
    EXPECT_TRUE(mfc0.modifiesControl && mfc0.modifiesGPR);
    Instruction eret = fieldsOnly(0x42000018);
    // Set beforehand so that the check below proves decodeCOP0 clears it; on a fresh record it
    // would be false anyway. eret has no delay slot.
    eret.hasDelaySlot = true;
    decoder.decodeCOP0(eret);
    EXPECT_TRUE(eret.isReturn);
    EXPECT_FALSE(eret.hasDelaySlot);
    Instruction bc0t = fieldsOnly(0x4101FFFF);
    decoder.decodeCOP0(bc0t);
    EXPECT_TRUE(bc0t.isBranch && bc0t.hasDelaySlot);

    Instruction cfc1 = fieldsOnly(0x4442F800);
    decoder.decodeCOP1(cfc1);
    EXPECT_TRUE(cfc1.modifiesGPR);
    // cfc1 only reads the control register, whereas ctc1 at the end of this test writes it.
    EXPECT_FALSE(cfc1.modifiesControl);
    Instruction bc1f = fieldsOnly(0x4500FFFF);
    decoder.decodeCOP1(bc1f);
    EXPECT_TRUE(bc1f.isBranch && bc1f.hasDelaySlot && bc1f.modifiesControl);
    EXPECT_FALSE(bc1f.modifiesFPR);
    Instruction compare = fieldsOnly(0x46029832);  // c.eq.s
    decoder.decodeCOP1(compare);
    // A compare stores its outcome in the FPU condition bit, hence the control effect; the decoder
    // marks it as an FPR change as well.
    EXPECT_TRUE(compare.modifiesFPR && compare.modifiesControl);
    Instruction cvt = fieldsOnly(0x46800020);  // cvt.s.w
    decoder.decodeCOP1(cvt);
    EXPECT_TRUE(cvt.modifiesFPR);
    EXPECT_FALSE(cvt.modifiesControl);
    Instruction ctc1 = fieldsOnly(0x44C00000);
    decoder.decodeCOP1(ctc1);
    EXPECT_TRUE(ctc1.modifiesControl);
}

TEST(MipsDecoder, FormatRefinements) {
    R5900Decoder const decoder;
    Instruction rType = fieldsOnly(0x00802021);
    decoder.decodeRType(rType);
    EXPECT_TRUE(rType.modifiesGPR);
    Instruction iType = fieldsOnly(0x24840001);
    decoder.decodeIType(iType);
    EXPECT_TRUE(iType.modifiesGPR);
    Instruction store = fieldsOnly(0xAFBF0014);
    // fieldsOnly drops this flag, so it is put back by hand. The word's rt is 31, and decodeIType
    // must not take that for a destination when the record is a store.
    store.isStore = true;
    decoder.decodeIType(store);
    EXPECT_FALSE(store.modifiesGPR);
    Instruction jal = fieldsOnly(0x0C000000);
    decoder.decodeJType(jal);
    // jal writes the return address to $ra, so it counts as a call and a GPR change; j below links
    // nothing.
    EXPECT_TRUE(jal.isJump && jal.hasDelaySlot && jal.modifiesControl && jal.isCall && jal.modifiesGPR);
    Instruction j = fieldsOnly(0x08000000);
    decoder.decodeJType(j);
    EXPECT_TRUE(j.isJump);
    EXPECT_FALSE(j.isCall || j.modifiesGPR);
}

TEST(MipsDecoder, MmiRefinements) {
    R5900Decoder const decoder;
    Instruction mmi0 = fieldsOnly(0x70000608);  // paddsb
    decoder.decodeMMI0(mmi0);
    EXPECT_EQ(mmi0.mmiType, 0);
    // 0x608 >> 6 is 24, the sa field that becomes the MMI0 entry number.
    EXPECT_EQ(mmi0.mmiFunction, 24);
    Instruction qfsrv = fieldsOnly(0x700006E8);
    decoder.decodeMMI1(qfsrv);
    EXPECT_EQ(qfsrv.mmiType, 1);
    EXPECT_TRUE(qfsrv.isMultimedia);
    Instruction pmaddh = fieldsOnly(0x70000409);  // MMI2 sa 16: not a HI/LO writer
    decoder.decodeMMI2(pmaddh);
    EXPECT_EQ(pmaddh.mmiType, 2);
    EXPECT_FALSE(pmaddh.isMultimedia || pmaddh.modifiesControl);
    Instruction pmulth = fieldsOnly(0x70000709);  // MMI2 sa 28
    decoder.decodeMMI2(pmulth);
    EXPECT_TRUE(pmulth.isMultimedia && pmulth.modifiesControl);
    Instruction pmultuw = fieldsOnly(0x70000329);  // MMI3 sa 12
    decoder.decodeMMI3(pmultuw);
    EXPECT_EQ(pmultuw.mmiType, 3);
    EXPECT_TRUE(pmultuw.isMultimedia && pmultuw.modifiesControl);
    Instruction pmtlo = fieldsOnly(0x70000269);  // MMI3 sa 9
    // Preset so that the refinement has something to clear: pmtlo moves a general register into LO
    // and writes no general register.
    pmtlo.modifiesGPR = true;
    decoder.decodeMMI3(pmtlo);
    EXPECT_FALSE(pmtlo.modifiesGPR || pmtlo.isMultimedia);
    EXPECT_TRUE(pmtlo.modifiesControl);
    Instruction pmfhl = fieldsOnly(0x70000030);
    // Changes the field but not the raw word, whose sa bits stay 0, so the result 2 shows that
    // decodePMFHL reads the field.
    pmfhl.sa = 2;
    decoder.decodePMFHL(pmfhl);
    EXPECT_EQ(pmfhl.pmfhlVariation, 2);
    pmfhl.sa = 5;
    decoder.decodePMFHL(pmfhl);
    // 5 lies just past the last form, 4. The record is reused, so 255 must also replace the 2 left
    // by the previous call.
    EXPECT_EQ(pmfhl.pmfhlVariation, 255);
}

}  // namespace
