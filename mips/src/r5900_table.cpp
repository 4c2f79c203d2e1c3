// The R5900 instruction table: one row per encoding, and the pseudo-instructions that refine some of them.
#include <algorithm>
#include <array>
#include <utility>

#include "operands.h"
#include "table.h"

namespace orvane::mips::detail {
namespace {

using enum Operand;
using T = DecodeTable;

// Fixed-bit masks of the encoding groups.
constexpr uint32_t kOpMask = 0xFC000000;        // opcode
// Used by the SPECIAL and MMI rows, whose opcode alone does not tell them apart. Bits 25..6 stay
// free for rs, rt, rd and sa. With addu, the word 0x00851021 keeps 0x00000021 under this mask,
// which equals special(33). An alias narrows its row by adding bits: "move" adds 0x001F0000, so it
// also needs rt to be 0, as in 0x00801025.
constexpr uint32_t kFunctionMask = 0xFC00003F;  // opcode, function
// Covers bits 31..26 and 20..16 and leaves rs and the 16-bit immediate free. REGIMM needs it
// because rt holds the operation there: 0x04910003 masks to 0x04110000, which is bgezal with rs 4.
// The beqz and bnez aliases reuse it for another purpose: their match values have zeros in the rt
// bits, so they take just the words that compare with $zero.
constexpr uint32_t kRtMask = 0xFC1F0000;        // opcode, rt
// Covers bits 31..21, for the COP0 and COP1 register moves. Rt and rd are left to the operands,
// while bits 10..0 belong neither to the mask nor to an operand of these rows. Rows whose rs is 8
// or 16 need more fixed bits than this and use kCopBcMask or kCopFnMask instead.
constexpr uint32_t kCopRsMask = 0xFFE00000;     // opcode, rs
constexpr uint32_t kCopRsBit0Mask = 0xFFE00001; // opcode, rs, interlock bit
// Covers the whole upper half, so the branch offset in bits 15..0 is the one part left free, and
// Branch16 is the one operand these rows have. For example 0x45010008 masks to 0x45010000, which
// is bc1t with an offset field of 8. The rt values 0 to 3 choose false, true and their two likely
// forms.
constexpr uint32_t kCopBcMask = 0xFFFF0000;     // opcode, rs, rt
// Leaves bits 20..6 for ft, fs and fd. The rs bits have to be fixed because the same function
// number means different things by format: function 33 is cvt.d.s with rs 16 and cvt.d.w with rs
// 20. The c1 row is unusual: its CopFunction operand reads bits 24..0, which overlap this mask, so
// 0x46000004 gives the operand value 4.
constexpr uint32_t kCopFnMask = 0xFFE0003F;     // opcode, rs, function
// Fixes bits 31..25 and 5..0. Bits 24..21 are left out on purpose of the match, since they hold
// the destination mask that becomes the mnemonic suffix: 0x4BE00028 still masks to 0x4A000028,
// which is vadd, and prints with ".xyzw". Bit 25 keeps these rows apart from the COP2 moves and
// branches, whose rs is below 16.
constexpr uint32_t kVu1Mask = 0xFE00003F;       // opcode, CO bit, function
// Fixes bits 31..25 and 10..0, so fd is no longer available as an operand and bits 24..11 remain.
// In most rows of this group bits 24..21 are the destination mask, but vdiv, vsqrt and vrsqrt read
// the same bits as field selectors, fsf in 22..21 and ftf in 24..23. Those rows therefore leave
// kDest out.
constexpr uint32_t kVu2Mask = 0xFE0007FF;       // opcode, CO bit, 11-bit operation
// Adds bits 24..21 to kVu2Mask, so each destination mask is an encoding of its own. The table has
// rows for the masks 1, 2, 4 and 8; a vilwr or viswr word with no field or with several fields
// set, such as mask 12, matches none of these eight rows.
constexpr uint32_t kViwrMask = 0xFFE007FF;      // as above with the destination mask
// Here sa picks the operation within a function, so it is fixed together with the function and
// none of these rows may list Sa as an operand. Bits 25..11 stay free for rs, rt and rd. The
// shifts that do take an amount in sa, such as psllh and psraw, have functions of their own and
// use kFunctionMask.
constexpr uint32_t kMmiSubMask = 0xFC0007FF;    // opcode, sa, function
constexpr uint32_t kSyncMask = 0xFC00043F;      // opcode, function, bit 10

// Match values of the encoding groups, from their field values.
constexpr uint32_t primary(uint32_t op) { return op << 26; }
// The SPECIAL opcode is 0, so the function number is already the whole match value: subu is
// special(35), or 0x00000023. The function has to stay below 64, because a larger one would set
// bits that kFunctionMask does not cover. The sync.p row adds its bit 10 by hand and pairs it with
// kSyncMask.
constexpr uint32_t special(uint32_t function) { return function; }
// Puts the operation number in bits 20..16 below opcode 1: tgei is regimm(8), or 0x04080000. An rt
// of 32 or more would run into the rs field, which kRtMask leaves free, and the row could then
// never match. The numbers in use have gaps, such as 4 to 7 and 13, and those simply have no row.
constexpr uint32_t regimm(uint32_t rt) { return primary(1) | rt << 16; }
// Coprocessor opcodes follow one another from 16, so unit 0, 1 or 2 gives opcode 16, 17 or 18. For
// mtc1, cop(1, 4) is 0x44000000 | 0x00800000 = 0x44800000. The value of rs must be below 32, or it
// would change the opcode bits above it.
constexpr uint32_t cop(uint32_t unit, uint32_t rs) { return primary(16 + unit) | rs << 21; }
// An rs of 8 marks the condition branches on all three units, and rt then picks which one: bc0t is
// copBc(0, 1) = 0x40000000 | 0x01000000 | 0x00010000 = 0x41010000. The low half stays zero, as it
// must, because kCopBcMask leaves it to the offset.
constexpr uint32_t copBc(uint32_t unit, uint32_t rt) { return cop(unit, 8) | rt << 16; }
// Leaves rt, rd and sa zero, matching the gap in kCopFnMask. With eret, copFn(0, 16, 24) is
// 0x40000000 | 0x02000000 | 0x18 = 0x42000018. It serves the COP0 group directly, the single
// format through fpuS, and the two W-format conversions with rs 20.
constexpr uint32_t copFn(uint32_t unit, uint32_t rs, uint32_t function) { return cop(unit, rs) | function; }
// An rs of 16 selects the single-precision format, so mul.s is fpuS(2) = 0x46000002. Two functions
// share a printed name with another: c.lt.s stands at 52 and 60, and c.le.s at 54 and 62. The
// pairs differ in decode table, so the name alone does not identify a row.
constexpr uint32_t fpuS(uint32_t function) { return copFn(1, 16, function); }
// Opcode 18 with bit 25 set, and the destination bits 24..21 left zero because kVu1Mask ignores
// them. Function numbers 60 to 63 must not be used here: their bits 5..2 are all set, which is the
// mark of the special-2 group built by vu2. The highest one in the table is 57.
constexpr uint32_t vu1(uint32_t function) { return primary(18) | 1u << 25 | function; }
// Special-2 operations: bits 10..6 hold the code's upper five bits, bits 1..0 its lower two.
constexpr uint32_t vu2(uint32_t code) { return primary(18) | 1u << 25 | (code >> 2) << 6 | 0x3C | (code & 3); }
// For vilwr.w, vu2(62) is 0x4A0003FE and the mask 1 in bits 24..21 makes it 0x4A2003FE; vilwr.x,
// with mask 8, is 0x4B0003FE. These rows spell the field letter in their names and leave kDest out
// of their shape, since the suffix would otherwise be printed a second time.
constexpr uint32_t viwr(uint32_t code, uint32_t dest) { return vu2(code) | dest << 21; }
// Opcode 28 is 0x70000000, so madd1 is mmi(32) = 0x70000020. Functions 8, 9, 40, 41, 48 and 49
// have no row under kFunctionMask: they are groups that sa divides further, built by mmiSub. A
// plain row on one of them would overlap the whole group.
constexpr uint32_t mmi(uint32_t function) { return primary(28) | function; }
// Places sa in bits 10..6 above the function: pmfhl.lh is mmiSub(48, 3) = 0x70000030 | 0xC0 =
// 0x700000F0. Rows built this way have to use kMmiSubMask; with kFunctionMask the sa bits would
// lie outside the mask and a row with a nonzero sa would never match.
constexpr uint32_t mmiSub(uint32_t function, uint32_t sa) { return mmi(function) | sa << 6; }
// Function 8 with the operation in sa, so paddh is mmi0(4) = 0x70000008 | 0x100 = 0x70000108. The
// number in the helper's name is the group's, not the function's, which is why the four helpers
// pass 8, 40, 9 and 41 in that order.
constexpr uint32_t mmi0(uint32_t sa) { return mmiSub(8, sa); }
// Function 40, the unsigned and compare companion of the group above: padduw has the same sa of 16
// as paddsw. For pabsw, mmi1(1) is 0x70000028 | 0x40 = 0x70000068. An sa of 0 has no row in this
// group, though it is paddw in the function 8 group.
constexpr uint32_t mmi1(uint32_t sa) { return mmiSub(40, sa); }
// Function 9, so pand is mmi2(18) = 0x70000009 | 0x480 = 0x70000489. Operand order varies within
// the group: psllvw and psrlvw list rt before rs, as the scalar variable shifts do, while the
// arithmetic rows list rs first. The order in the row is the order printed.
constexpr uint32_t mmi2(uint32_t sa) { return mmiSub(9, sa); }
// Function 41, so por is mmi3(18) = 0x70000029 | 0x480 = 0x700004A9. The same sa under function 9
// is pand, so passing the wrong group number would give a match value that already belongs to
// another row.
constexpr uint32_t mmi3(uint32_t sa) { return mmiSub(41, sa); }

// For loads whose target is the general register in rt. Loads into other register files do not use
// it: lwc1 and ldc1 combine kDoesLoad with kModifiesFt, and lwc2 and lqc2 carry kDoesLoad alone,
// because their rt field does not name a general register.
constexpr uint32_t kLoad = kDoesLoad | kModifiesRt;
// Carried by multu, div, divu and the doubleword multiplies and divides. Moves into one half set a
// single flag, as mthi does with kModifiesHi. None of the MMI rows carries either flag, even those
// that work on HI and LO, so these bits cannot be used to find each instruction that changes the
// pair.
constexpr uint32_t kHiLo = kModifiesHi | kModifiesLo;
// Goes in a row's shape column, not among its descriptor flags. It makes the printer append the
// letters chosen by bits 24..21 to the mnemonic: a mask of 10 is x plus z, so vadd prints as
// vadd.xz, and a mask of 0 adds nothing. It can be combined with kGnuRejects, as in vclipw, which
// then prints in the ".word" form whatever its bits are.
constexpr uint8_t kDest = kDestSuffix;

// Descriptor flags are the reference's, including its inconsistencies (mflo1 without modifiesRd, viswr
// loading, mult without HI/LO); they are data, not a model of the hardware.
constexpr Row kTable[] = {
    {"INVALID", 0, 0xFFFFFFFF, T::CpuNormal, {Rs, Rt, Imm16}, 0, 0, Isa::Cpu},

    // Primary opcodes.
    {"j", primary(2), kOpMask, T::CpuNormal, {Jump26}, kIsJump, 0, Isa::Cpu},
    {"jal", primary(3), kOpMask, T::CpuNormal, {Jump26}, kIsJump | kDoesLink, 0, Isa::Cpu},
    {"beq", primary(4), kOpMask, T::CpuNormal, {Rs, Rt, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bne", primary(5), kOpMask, T::CpuNormal, {Rs, Rt, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"blez", primary(6), kOpMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bgtz", primary(7), kOpMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"addi", primary(8), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"addiu", primary(9), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"slti", primary(10), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"sltiu", primary(11), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"andi", primary(12), kOpMask, T::CpuNormal, {Rt, Rs, UImm16}, kModifiesRt, 0, Isa::Cpu},
    {"ori", primary(13), kOpMask, T::CpuNormal, {Rt, Rs, UImm16}, kModifiesRt, 0, Isa::Cpu},
    {"xori", primary(14), kOpMask, T::CpuNormal, {Rt, Rs, UImm16}, kModifiesRt, 0, Isa::Cpu},
    {"lui", primary(15), kOpMask, T::CpuNormal, {Rt, UImm16}, kModifiesRt, 0, Isa::Cpu},
    {"beql", primary(20), kOpMask, T::CpuNormal, {Rs, Rt, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bnel", primary(21), kOpMask, T::CpuNormal, {Rs, Rt, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"blezl", primary(22), kOpMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bgtzl", primary(23), kOpMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"daddi", primary(24), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"daddiu", primary(25), kOpMask, T::CpuNormal, {Rt, Rs, Imm16}, kModifiesRt, 0, Isa::Cpu},
    {"ldl", primary(26), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"ldr", primary(27), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lq", primary(30), kOpMask, T::R5900Normal, {Rt, OffsetBase}, kLoad, 0, Isa::R5900},
    {"sq", primary(31), kOpMask, T::R5900Normal, {Rt, OffsetBase}, kDoesStore, 0, Isa::R5900},
    {"lb", primary(32), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lh", primary(33), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lwl", primary(34), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lw", primary(35), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lbu", primary(36), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lhu", primary(37), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lwr", primary(38), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lwu", primary(39), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"sb", primary(40), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"sh", primary(41), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"swl", primary(42), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"sw", primary(43), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"sdl", primary(44), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"sdr", primary(45), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"swr", primary(46), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"cache", primary(47), kOpMask, T::CpuNormal, {CacheOp, OffsetBase}, 0, 0, Isa::Cpu},
    {"ll", primary(48), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"lwc1", primary(49), kOpMask, T::CpuNormal, {Ft, OffsetBase}, kDoesLoad | kModifiesFt, 0, Isa::Fpu},
    {"lwc2", primary(50), kOpMask, T::CpuNormal, {Cop2Rt, OffsetBase}, kDoesLoad, 0, Isa::Cpu},
    {"pref", primary(51), kOpMask, T::CpuNormal, {CacheOp, OffsetBase}, 0, 0, Isa::Cpu},
    {"lld", primary(52), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"ldc1", primary(53), kOpMask, T::CpuNormal, {Ft, OffsetBase}, kDoesLoad | kModifiesFt, 0, Isa::Fpu},
    {"lqc2", primary(54), kOpMask, T::R5900Normal, {VfT, OffsetBase}, kDoesLoad, 0, Isa::Vu0},
    {"ld", primary(55), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kLoad, 0, Isa::Cpu},
    {"sc", primary(56), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"swc1", primary(57), kOpMask, T::CpuNormal, {Ft, OffsetBase}, kDoesStore, 0, Isa::Fpu},
    {"swc2", primary(58), kOpMask, T::CpuNormal, {Cop2Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"scd", primary(60), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},
    {"sdc1", primary(61), kOpMask, T::CpuNormal, {Ft, OffsetBase}, kDoesStore, 0, Isa::Fpu},
    {"sqc2", primary(62), kOpMask, T::R5900Normal, {VfT, OffsetBase}, kDoesStore, 0, Isa::Vu0},
    {"sd", primary(63), kOpMask, T::CpuNormal, {Rt, OffsetBase}, kDoesStore, 0, Isa::Cpu},

    // SPECIAL (opcode 0), by function.
    {"sll", special(0), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"srl", special(2), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"sra", special(3), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"sllv", special(4), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"srlv", special(6), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"srav", special(7), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"jr", special(8), kFunctionMask, T::CpuSpecial, {Rs}, kIsJump, kReturnThroughRa, Isa::Cpu},
    {"jalr", special(9), kFunctionMask, T::CpuSpecial, {RdUnlessRa, Rs}, kIsJump | kModifiesRd | kDoesLink, 0, Isa::Cpu},
    {"movz", special(10), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"movn", special(11), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"syscall", special(12), kFunctionMask, T::CpuSpecial, {Code10}, 0, 0, Isa::Cpu},
    {"break", special(13), kFunctionMask, T::CpuSpecial, {BreakCode}, 0, 0, Isa::Cpu},
    {"sync", special(15), kSyncMask, T::CpuSpecial, {SyncType}, 0, 0, Isa::Cpu},
    {"sync.p", special(15) | 0x400, kSyncMask, T::CpuSpecial, {SyncType}, 0, 0, Isa::Cpu},
    {"mfhi", special(16), kFunctionMask, T::CpuSpecial, {Rd}, kModifiesRd, 0, Isa::Cpu},
    {"mthi", special(17), kFunctionMask, T::CpuSpecial, {Rs}, kModifiesHi, 0, Isa::Cpu},
    {"mflo", special(18), kFunctionMask, T::CpuSpecial, {Rd}, kModifiesRd, 0, Isa::Cpu},
    {"mtlo", special(19), kFunctionMask, T::CpuSpecial, {Rs}, kModifiesLo, 0, Isa::Cpu},
    {"dsllv", special(20), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"dsrlv", special(22), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"dsrav", special(23), kFunctionMask, T::CpuSpecial, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Cpu},
    {"mult", special(24), kFunctionMask, T::R5900Special, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::R5900},
    {"multu", special(25), kFunctionMask, T::CpuSpecial, {Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"div", special(26), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"divu", special(27), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"dmult", special(28), kFunctionMask, T::CpuSpecial, {Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"dmultu", special(29), kFunctionMask, T::CpuSpecial, {Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"ddiv", special(30), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"ddivu", special(31), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kHiLo, 0, Isa::Cpu},
    {"add", special(32), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"addu", special(33), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"sub", special(34), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"subu", special(35), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"and", special(36), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"or", special(37), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"xor", special(38), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"nor", special(39), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"mfsa", special(40), kFunctionMask, T::R5900Special, {Rd}, kModifiesRd, 0, Isa::R5900},
    {"mtsa", special(41), kFunctionMask, T::R5900Special, {Rs}, 0, 0, Isa::R5900},
    {"slt", special(42), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"sltu", special(43), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"dadd", special(44), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"daddu", special(45), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"dsub", special(46), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"dsubu", special(47), kFunctionMask, T::CpuSpecial, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Cpu},
    {"tge", special(48), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"tgeu", special(49), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"tlt", special(50), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"tltu", special(51), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"teq", special(52), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"tne", special(54), kFunctionMask, T::CpuSpecial, {Rs, Rt, Code10}, kIsTrap, 0, Isa::Cpu},
    {"dsll", special(56), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"dsrl", special(58), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"dsra", special(59), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"dsll32", special(60), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"dsrl32", special(62), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},
    {"dsra32", special(63), kFunctionMask, T::CpuSpecial, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Cpu},

    // REGIMM (opcode 1), by rt.
    {"bltz", regimm(0), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bgez", regimm(1), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bltzl", regimm(2), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"bgezl", regimm(3), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu},
    {"tgei", regimm(8), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"tgeiu", regimm(9), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"tlti", regimm(10), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"tltiu", regimm(11), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"teqi", regimm(12), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"tnei", regimm(14), kRtMask, T::CpuRegimm, {Rs, Imm16}, kIsTrap, 0, Isa::Cpu},
    {"bltzal", regimm(16), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch | kDoesLink, 0, Isa::Cpu},
    {"bgezal", regimm(17), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch | kDoesLink, 0, Isa::Cpu},
    {"bltzall", regimm(18), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch | kDoesLink, 0, Isa::Cpu},
    {"bgezall", regimm(19), kRtMask, T::CpuRegimm, {Rs, Branch16}, kIsBranch | kDoesLink, 0, Isa::Cpu},
    {"mtsab", regimm(24), kRtMask, T::R5900Regimm, {Rs, Imm16}, 0, 0, Isa::R5900},
    {"mtsah", regimm(25), kRtMask, T::R5900Regimm, {Rs, Imm16}, 0, 0, Isa::R5900},

    // COP0 (opcode 16), by rs; BC0 by rt; the TLB/exception group (rs 16) by function.
    {"mfc0", cop(0, 0), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, kModifiesRt, 0, Isa::Cop0},
    {"dmfc0", cop(0, 1), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, kModifiesRt, 0, Isa::Cop0},
    {"cfc0", cop(0, 2), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, kModifiesRt, 0, Isa::Cop0},
    {"mtc0", cop(0, 4), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, 0, 0, Isa::Cop0},
    {"dmtc0", cop(0, 5), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, 0, 0, Isa::Cop0},
    {"ctc0", cop(0, 6), kCopRsMask, T::R5900Cop0, {Rt, Cop0Rd}, 0, 0, Isa::Cop0},
    {"bc0f", copBc(0, 0), kCopBcMask, T::CpuCop0Bc0, {Branch16}, kIsBranch, 0, Isa::Cop0},
    {"bc0t", copBc(0, 1), kCopBcMask, T::CpuCop0Bc0, {Branch16}, kIsBranch, 0, Isa::Cop0},
    {"bc0fl", copBc(0, 2), kCopBcMask, T::CpuCop0Bc0, {Branch16}, kIsBranch, 0, Isa::Cop0},
    {"bc0tl", copBc(0, 3), kCopBcMask, T::CpuCop0Bc0, {Branch16}, kIsBranch, 0, Isa::Cop0},
    {"tlbr", copFn(0, 16, 1), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"tlbwi", copFn(0, 16, 2), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"tlbwr", copFn(0, 16, 6), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"tlbp", copFn(0, 16, 8), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"rfe", copFn(0, 16, 16), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"eret", copFn(0, 16, 24), kCopFnMask, T::CpuCop0Tlb, {}, 0, 0, Isa::Cop0},
    {"ei", copFn(0, 16, 56), kCopFnMask, T::R5900Cop0Tlb, {}, 0, 0, Isa::Cop0},
    {"di", copFn(0, 16, 57), kCopFnMask, T::R5900Cop0Tlb, {}, 0, 0, Isa::Cop0},

    // COP1 (opcode 17), by rs; BC1 by rt; formats S (rs 16) and W (rs 20) by function.
    {"mfc1", cop(1, 0), kCopRsMask, T::R5900Cop1, {Rt, Fs}, kModifiesRt, 0, Isa::Fpu},
    {"dmfc1", cop(1, 1), kCopRsMask, T::R5900Cop1, {Rt, Fs}, kModifiesRt, 0, Isa::Fpu},
    {"cfc1", cop(1, 2), kCopRsMask, T::R5900Cop1, {Rt, FpControlRd}, kModifiesRt, 0, Isa::Fpu},
    {"mtc1", cop(1, 4), kCopRsMask, T::R5900Cop1, {Rt, Fs}, kModifiesFs, 0, Isa::Fpu},
    {"dmtc1", cop(1, 5), kCopRsMask, T::R5900Cop1, {Rt, Fs}, kModifiesFs, 0, Isa::Fpu},
    {"ctc1", cop(1, 6), kCopRsMask, T::R5900Cop1, {Rt, FpControlRd}, 0, 0, Isa::Fpu},
    {"bc1f", copBc(1, 0), kCopBcMask, T::CpuCop1Bc1, {Branch16}, kIsBranch, 0, Isa::Fpu},
    {"bc1t", copBc(1, 1), kCopBcMask, T::CpuCop1Bc1, {Branch16}, kIsBranch, 0, Isa::Fpu},
    {"bc1fl", copBc(1, 2), kCopBcMask, T::CpuCop1Bc1, {Branch16}, kIsBranch, 0, Isa::Fpu},
    {"bc1tl", copBc(1, 3), kCopBcMask, T::CpuCop1Bc1, {Branch16}, kIsBranch, 0, Isa::Fpu},
    {"add.s", fpuS(0), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"sub.s", fpuS(1), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"mul.s", fpuS(2), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"div.s", fpuS(3), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"c1", fpuS(4), kCopFnMask, T::R5900Cop1FpuS, {CopFunction}, 0, 0, Isa::Fpu},
    {"abs.s", fpuS(5), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"mov.s", fpuS(6), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"neg.s", fpuS(7), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"round.l.s", fpuS(8), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"trunc.l.s", fpuS(9), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"ceil.l.s", fpuS(10), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"floor.l.s", fpuS(11), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"round.w.s", fpuS(12), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"trunc.w.s", fpuS(13), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, kGnuRejects, Isa::Fpu},
    {"ceil.w.s", fpuS(14), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"floor.w.s", fpuS(15), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"rsqrt.s", fpuS(22), kCopFnMask, T::R5900Cop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"adda.s", fpuS(24), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, kModifiesFs, 0, Isa::Fpu},
    {"suba.s", fpuS(25), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, kModifiesFs, 0, Isa::Fpu},
    {"mula.s", fpuS(26), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, kModifiesFs, 0, Isa::Fpu},
    {"madd.s", fpuS(28), kCopFnMask, T::R5900Cop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"msub.s", fpuS(29), kCopFnMask, T::R5900Cop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"madda.s", fpuS(30), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"msuba.s", fpuS(31), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"cvt.d.s", fpuS(33), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"cvt.w.s", fpuS(36), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, kGnuRejects, Isa::Fpu},
    {"cvt.l.s", fpuS(37), kCopFnMask, T::CpuCop1FpuS, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"max.s", fpuS(40), kCopFnMask, T::R5900Cop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"min.s", fpuS(41), kCopFnMask, T::R5900Cop1FpuS, {Fd, Fs, Ft}, kModifiesFd, 0, Isa::Fpu},
    {"c.f.s", fpuS(48), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.un.s", fpuS(49), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.eq.s", fpuS(50), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ueq.s", fpuS(51), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.lt.s", fpuS(52), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ult.s", fpuS(53), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.le.s", fpuS(54), kCopFnMask, T::R5900Cop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ule.s", fpuS(55), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.sf.s", fpuS(56), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ngle.s", fpuS(57), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.seq.s", fpuS(58), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ngl.s", fpuS(59), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.lt.s", fpuS(60), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.nge.s", fpuS(61), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.le.s", fpuS(62), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"c.ngt.s", fpuS(63), kCopFnMask, T::CpuCop1FpuS, {Fs, Ft}, 0, 0, Isa::Fpu},
    {"cvt.s.w", copFn(1, 20, 32), kCopFnMask, T::CpuCop1FpuW, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},
    {"cvt.d.w", copFn(1, 20, 33), kCopFnMask, T::CpuCop1FpuW, {Fd, Fs}, kModifiesFd, 0, Isa::Fpu},

    // COP2 (opcode 18) moves by rs, with the interlock bit 0 choosing ".i" or ".ni"; BC2 by rt.
    {"qmfc2.ni", cop(2, 1), kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, VfS}, kModifiesRt, 0, Isa::Vu0},
    {"qmfc2.i", cop(2, 1) | 1, kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, VfS}, kModifiesRt, 0, Isa::Vu0},
    {"cfc2.ni", cop(2, 2), kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, ViS}, kModifiesRt, 0, Isa::Vu0},
    {"cfc2.i", cop(2, 2) | 1, kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, ViS}, kModifiesRt, 0, Isa::Vu0},
    {"qmtc2.ni", cop(2, 5), kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, VfS}, 0, 0, Isa::Vu0},
    {"qmtc2.i", cop(2, 5) | 1, kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, VfS}, 0, 0, Isa::Vu0},
    {"ctc2.ni", cop(2, 6), kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, ViS}, 0, 0, Isa::Vu0},
    {"ctc2.i", cop(2, 6) | 1, kCopRsBit0Mask, T::R5900Cop2NoHighBit, {Rt, ViS}, 0, 0, Isa::Vu0},
    {"bc2f", copBc(2, 0), kCopBcMask, T::R5900Cop2Bc2, {Branch16}, kIsBranch, 0, Isa::Vu0},
    {"bc2t", copBc(2, 1), kCopBcMask, T::R5900Cop2Bc2, {Branch16}, kIsBranch, 0, Isa::Vu0},
    {"bc2fl", copBc(2, 2), kCopBcMask, T::R5900Cop2Bc2, {Branch16}, kIsBranch, 0, Isa::Vu0},
    {"bc2tl", copBc(2, 3), kCopBcMask, T::R5900Cop2Bc2, {Branch16}, kIsBranch, 0, Isa::Vu0},

    // VU0 macro operations (COP2 with rs 16..31), special-1 group by function.
    {"vaddx", vu1(0), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vaddy", vu1(1), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vaddz", vu1(2), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vaddw", vu1(3), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubx", vu1(4), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsuby", vu1(5), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubz", vu1(6), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubw", vu1(7), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddx", vu1(8), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddy", vu1(9), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddz", vu1(10), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddw", vu1(11), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubx", vu1(12), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsuby", vu1(13), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubz", vu1(14), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubw", vu1(15), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaxx", vu1(16), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaxy", vu1(17), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaxz", vu1(18), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaxw", vu1(19), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vminix", vu1(20), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vminiy", vu1(21), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vminiz", vu1(22), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vminiw", vu1(23), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulx", vu1(24), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmuly", vu1(25), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulz", vu1(26), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulw", vu1(27), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulq", vu1(28), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vmaxi", vu1(29), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vmuli", vu1(30), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vminii", vu1(31), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vaddq", vu1(32), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vmaddq", vu1(33), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vaddi", vu1(34), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vmaddi", vu1(35), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vsubq", vu1(36), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vmsubq", vu1(37), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vsubi", vu1(38), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vmsubi", vu1(39), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vadd", vu1(40), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmadd", vu1(41), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmul", vu1(42), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmax", vu1(43), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vsub", vu1(44), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmsub", vu1(45), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vopmsub", vu1(46), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmini", vu1(47), kVu1Mask, T::R5900Cop2Special1, {VfD, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"viadd", vu1(48), kVu1Mask, T::R5900Cop2Special1, {ViD, ViS, ViT}, 0, 0, Isa::Vu0},
    {"visub", vu1(49), kVu1Mask, T::R5900Cop2Special1, {ViD, ViS, ViT}, 0, 0, Isa::Vu0},
    {"viaddi", vu1(50), kVu1Mask, T::R5900Cop2Special1, {ViT, ViS, VuImm5}, 0, 0, Isa::Vu0},
    {"viand", vu1(52), kVu1Mask, T::R5900Cop2Special1, {ViD, ViS, ViT}, 0, 0, Isa::Vu0},
    {"vior", vu1(53), kVu1Mask, T::R5900Cop2Special1, {ViD, ViS, ViT}, 0, 0, Isa::Vu0},
    {"vcallms", vu1(56), kVu1Mask, T::R5900Cop2Special1, {VuImm15}, 0, 0, Isa::Vu0},
    {"vcallmsr", vu1(57), kVu1Mask, T::R5900Cop2Special1, {ViS}, 0, 0, Isa::Vu0},

    // VU0 special-2 group (function bits 5..2 all set), by the 7-bit operation code.
    {"vaddax", vu2(0), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vadday", vu2(1), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vaddaz", vu2(2), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vaddaw", vu2(3), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubax", vu2(4), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubay", vu2(5), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubaz", vu2(6), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vsubaw", vu2(7), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddax", vu2(8), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmadday", vu2(9), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddaz", vu2(10), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmaddaw", vu2(11), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubax", vu2(12), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubay", vu2(13), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubaz", vu2(14), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmsubaw", vu2(15), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vitof0", vu2(16), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vitof4", vu2(17), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vitof12", vu2(18), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vitof15", vu2(19), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vftoi0", vu2(20), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vftoi4", vu2(21), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vftoi12", vu2(22), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vftoi15", vu2(23), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vmulax", vu2(24), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulay", vu2(25), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulaz", vu2(26), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulaw", vu2(27), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfTBc}, 0, kDest, Isa::Vu0},
    {"vmulaq", vu2(28), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vabs", vu2(29), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vmulai", vu2(30), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vclipw", vu2(31), kVu2Mask, T::R5900Cop2Special2, {VfS, VfTBc}, 0, kDest | kGnuRejects, Isa::Vu0},
    {"vaddaq", vu2(32), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vmaddaq", vu2(33), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vaddai", vu2(34), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vmaddai", vu2(35), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vsubaq", vu2(36), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vmsubaq", vu2(37), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuQ}, 0, kDest, Isa::Vu0},
    {"vsubai", vu2(38), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuI}, 0, kDest, Isa::Vu0},
    {"vmsubai", vu2(39), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VuI}, 0, kDest, Isa::Vu0},
    // vadda and vmsuba print ft before fs, unlike their neighbours.
    {"vadda", vu2(40), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vmadda", vu2(41), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmula", vu2(42), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vsuba", vu2(44), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vmsuba", vu2(45), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vopmula", vu2(46), kVu2Mask, T::R5900Cop2Special2, {VuAcc, VfS, VfT}, 0, kDest, Isa::Vu0},
    {"vnop", vu2(47), kVu2Mask, T::R5900Cop2Special2, {}, 0, 0, Isa::Vu0},
    {"vmove", vu2(48), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vmr32", vu2(49), kVu2Mask, T::R5900Cop2Special2, {VfT, VfS}, 0, kDest, Isa::Vu0},
    {"vlqi", vu2(52), kVu2Mask, T::R5900Cop2Special2, {VfT, ViSPostInc}, 0, kDest, Isa::Vu0},
    {"vsqi", vu2(53), kVu2Mask, T::R5900Cop2Special2, {VfS, ViTPostInc}, 0, kDest, Isa::Vu0},
    {"vlqd", vu2(54), kVu2Mask, T::R5900Cop2Special2, {VfT, ViSPreDec}, 0, kDest, Isa::Vu0},
    {"vsqd", vu2(55), kVu2Mask, T::R5900Cop2Special2, {VfS, ViTPreDec}, 0, kDest, Isa::Vu0},
    {"vdiv", vu2(56), kVu2Mask, T::R5900Cop2Special2, {VuQ, VfSFsf, VfTFtf}, 0, 0, Isa::Vu0},
    {"vsqrt", vu2(57), kVu2Mask, T::R5900Cop2Special2, {VuQ, VfTFtf}, 0, kGnuRejects, Isa::Vu0},
    {"vrsqrt", vu2(58), kVu2Mask, T::R5900Cop2Special2, {VuQ, VfSFsf, VfTFtf}, 0, 0, Isa::Vu0},
    {"vwaitq", vu2(59), kVu2Mask, T::R5900Cop2Special2, {}, 0, 0, Isa::Vu0},
    {"vmtir", vu2(60), kVu2Mask, T::R5900Cop2Special2, {ViT, VfSFsf}, 0, 0, Isa::Vu0},
    {"vmfir", vu2(61), kVu2Mask, T::R5900Cop2Special2, {VfT, ViS}, 0, kDest, Isa::Vu0},
    {"vrnext", vu2(64), kVu2Mask, T::R5900Cop2Special2, {VfT, VuR}, 0, kDest, Isa::Vu0},
    {"vrget", vu2(65), kVu2Mask, T::R5900Cop2Special2, {VfT, VuR}, 0, kDest, Isa::Vu0},
    {"vrinit", vu2(66), kVu2Mask, T::R5900Cop2Special2, {VuR, VfSFsf}, 0, 0, Isa::Vu0},
    {"vrxor", vu2(67), kVu2Mask, T::R5900Cop2Special2, {VuR, VfSFsf}, 0, 0, Isa::Vu0},

    // VILWR/VISWR (codes 62, 63): one id per single-field destination mask.
    {"vilwr.w", viwr(62, 1), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"vilwr.z", viwr(62, 2), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"vilwr.y", viwr(62, 4), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"vilwr.x", viwr(62, 8), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"viswr.w", viwr(63, 1), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"viswr.z", viwr(63, 2), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"viswr.y", viwr(63, 4), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},
    {"viswr.x", viwr(63, 8), kViwrMask, T::R5900Cop2Viwr, {ViT, ViSAddr}, kDoesLoad, 0, Isa::Vu0},

    // MMI (opcode 28), by function.
    {"madd", mmi(0), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"maddu", mmi(1), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"plzcw", mmi(4), kFunctionMask, T::R5900Mmi, {Rd, Rs}, kModifiesRd, 0, Isa::Mmi},
    {"mfhi1", mmi(16), kFunctionMask, T::R5900Mmi, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"mthi1", mmi(17), kFunctionMask, T::R5900Mmi, {Rs}, 0, 0, Isa::Mmi},
    {"mflo1", mmi(18), kFunctionMask, T::R5900Mmi, {Rd}, 0, 0, Isa::Mmi},
    {"mtlo1", mmi(19), kFunctionMask, T::R5900Mmi, {Rs}, 0, 0, Isa::Mmi},
    {"mult1", mmi(24), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"multu1", mmi(25), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"div1", mmi(26), kFunctionMask, T::R5900Mmi, {ZeroReg, Rs, Rt}, 0, 0, Isa::Mmi},
    {"divu1", mmi(27), kFunctionMask, T::R5900Mmi, {ZeroReg, Rs, Rt}, 0, 0, Isa::Mmi},
    {"madd1", mmi(32), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"maddu1", mmi(33), kFunctionMask, T::R5900Mmi, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psllh", mmi(52), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},
    {"psrlh", mmi(54), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},
    {"psrah", mmi(55), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},
    {"psllw", mmi(60), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},
    {"psrlw", mmi(62), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},
    {"psraw", mmi(63), kFunctionMask, T::R5900Mmi, {Rd, Rt, Sa}, kModifiesRd, 0, Isa::Mmi},

    // MMI0 (function 8), by sa.
    {"paddw", mmi0(0), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubw", mmi0(1), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pcgtw", mmi0(2), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmaxw", mmi0(3), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddh", mmi0(4), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubh", mmi0(5), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pcgth", mmi0(6), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmaxh", mmi0(7), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddb", mmi0(8), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubb", mmi0(9), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pcgtb", mmi0(10), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddsw", mmi0(16), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubsw", mmi0(17), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextlw", mmi0(18), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"ppacw", mmi0(19), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddsh", mmi0(20), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubsh", mmi0(21), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextlh", mmi0(22), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"ppach", mmi0(23), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddsb", mmi0(24), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubsb", mmi0(25), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextlb", mmi0(26), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"ppacb", mmi0(27), kMmiSubMask, T::R5900Mmi0, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pext5", mmi0(30), kMmiSubMask, T::R5900Mmi0, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"ppac5", mmi0(31), kMmiSubMask, T::R5900Mmi0, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},

    // MMI1 (function 40), by sa.
    {"pabsw", mmi1(1), kMmiSubMask, T::R5900Mmi1, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pceqw", mmi1(2), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pminw", mmi1(3), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"padsbh", mmi1(4), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pabsh", mmi1(5), kMmiSubMask, T::R5900Mmi1, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pceqh", mmi1(6), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pminh", mmi1(7), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pceqb", mmi1(10), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"padduw", mmi1(16), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubuw", mmi1(17), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextuw", mmi1(18), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"padduh", mmi1(20), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubuh", mmi1(21), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextuh", mmi1(22), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"paddub", mmi1(24), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psubub", mmi1(25), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pextub", mmi1(26), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"qfsrv", mmi1(27), kMmiSubMask, T::R5900Mmi1, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},

    // MMI2 (function 9), by sa.
    {"pmaddw", mmi2(0), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psllvw", mmi2(2), kMmiSubMask, T::R5900Mmi2, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Mmi},
    {"psrlvw", mmi2(3), kMmiSubMask, T::R5900Mmi2, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Mmi},
    {"pmsubw", mmi2(4), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmfhi", mmi2(8), kMmiSubMask, T::R5900Mmi2, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmflo", mmi2(9), kMmiSubMask, T::R5900Mmi2, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pinth", mmi2(10), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmultw", mmi2(12), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pdivw", mmi2(13), kMmiSubMask, T::R5900Mmi2, {Rs, Rt}, 0, 0, Isa::Mmi},
    {"pcpyld", mmi2(14), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmaddh", mmi2(16), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"phmadh", mmi2(17), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pand", mmi2(18), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pxor", mmi2(19), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmsubh", mmi2(20), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"phmsbh", mmi2(21), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pexeh", mmi2(26), kMmiSubMask, T::R5900Mmi2, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"prevh", mmi2(27), kMmiSubMask, T::R5900Mmi2, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmulth", mmi2(28), kMmiSubMask, T::R5900Mmi2, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pdivbw", mmi2(29), kMmiSubMask, T::R5900Mmi2, {Rs, Rt}, 0, 0, Isa::Mmi},
    {"pexew", mmi2(30), kMmiSubMask, T::R5900Mmi2, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"prot3w", mmi2(31), kMmiSubMask, T::R5900Mmi2, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},

    // MMI3 (function 41), by sa.
    {"pmadduw", mmi3(0), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"psravw", mmi3(3), kMmiSubMask, T::R5900Mmi3, {Rd, Rt, Rs}, kModifiesRd, 0, Isa::Mmi},
    {"pmthi", mmi3(8), kMmiSubMask, T::R5900Mmi3, {Rs}, 0, 0, Isa::Mmi},
    {"pmtlo", mmi3(9), kMmiSubMask, T::R5900Mmi3, {Rs}, 0, 0, Isa::Mmi},
    {"pinteh", mmi3(10), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pmultuw", mmi3(12), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pdivuw", mmi3(13), kMmiSubMask, T::R5900Mmi3, {Rs, Rt}, 0, 0, Isa::Mmi},
    {"pcpyud", mmi3(14), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"por", mmi3(18), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pnor", mmi3(19), kMmiSubMask, T::R5900Mmi3, {Rd, Rs, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pexch", mmi3(26), kMmiSubMask, T::R5900Mmi3, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pcpyh", mmi3(27), kMmiSubMask, T::R5900Mmi3, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},
    {"pexcw", mmi3(30), kMmiSubMask, T::R5900Mmi3, {Rd, Rt}, kModifiesRd, 0, Isa::Mmi},

    // PMFHL (function 48) and PMTHL (function 49), by sa.
    {"pmfhl.lw", mmiSub(48, 0), kMmiSubMask, T::R5900MmiPmfhl, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmfhl.uw", mmiSub(48, 1), kMmiSubMask, T::R5900MmiPmfhl, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmfhl.slw", mmiSub(48, 2), kMmiSubMask, T::R5900MmiPmfhl, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmfhl.lh", mmiSub(48, 3), kMmiSubMask, T::R5900MmiPmfhl, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmfhl.sh", mmiSub(48, 4), kMmiSubMask, T::R5900MmiPmfhl, {Rd}, kModifiesRd, 0, Isa::Mmi},
    {"pmthl.lw", mmiSub(49, 0), kMmiSubMask, T::R5900MmiPmthl, {Rs}, 0, 0, Isa::Mmi},
};

// Pseudo-instructions, tried in order after the canonical row matched.
constexpr Alias kAliasTable[] = {
    {"sll", {"nop", 0x00000000, 0xFFFFFFFF, T::CpuSpecial, {}, 0, 0, Isa::Cpu}},
    {"or", {"move", special(37), kFunctionMask | 0x001F0000, T::CpuSpecial, {Rd, Rs}, kModifiesRd, 0, Isa::Cpu}},
    {"nor", {"not", special(39), kFunctionMask | 0x001F0000, T::CpuSpecial, {Rd, Rs}, kModifiesRd, 0, Isa::Cpu}},
    {"sub", {"neg", special(34), kFunctionMask | 0x03E00000, T::CpuSpecial, {Rd, Rt}, kModifiesRd, 0, Isa::Cpu}},
    {"subu", {"negu", special(35), kFunctionMask | 0x03E00000, T::CpuSpecial, {Rd, Rt}, kModifiesRd, 0, Isa::Cpu}},
    {"beq", {"b", primary(4), kOpMask | 0x03FF0000, T::CpuNormal, {Branch16}, kIsBranch, 0, Isa::Cpu}},
    {"beq", {"beqz", primary(4), kRtMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu}},
    {"bne", {"bnez", primary(5), kRtMask, T::CpuNormal, {Rs, Branch16}, kIsBranch, 0, Isa::Cpu}},
    {"bgezal", {"bal", regimm(17), kRtMask | 0x03E00000, T::CpuRegimm, {Branch16}, kIsBranch | kDoesLink, 0, Isa::Cpu}},
};

// Every operand list of the table once, each with the printer made for it.
constexpr auto kOperandLists = [] {
    // Sized for the worst case, where no two rows or aliases share a list, because an array's
    // length must be fixed before the distinct lists are counted. The slots from count onward keep
    // their initial empty value and are not lists that were found.
    std::array<OperandList, std::size(kTable) + std::size(kAliasTable)> lists{};
    std::size_t count = 0;
    // Keeps the first occurrence of each list, in the order met. From the top of the table,
    // INVALID's {Rs, Rt, Imm16} takes slot 0, j's {Jump26} slot 1, jal adds nothing, and beq's
    // {Rs, Rt, Branch16} takes slot 2. The search is linear, but it runs while compiling, so it
    // costs nothing when a word is decoded.
    auto add = [&](const OperandList& list) {
        // The search must end at count and not at the end of the array. Rows such as tlbr and vnop
        // have an empty list, which equals the unused slots; a search over the whole array would
        // find it there and never record it, leaving those rows without a printer. Comparison is
        // by position, so {Rd, Rs, Rt} and {Rd, Rt, Rs} are two lists.
        if (std::find(lists.begin(), lists.begin() + count, list) == lists.begin() + count) lists[count++] = list;
    };
    // Takes in row 0 as well: INVALID is printed like the others, with its operands behind the
    // ".word" head, so its list needs a printer too.
    for (const Row& row : kTable) add(row.operands);
    // As the tables stand, this pass adds no list: {Rd, Rs} already comes from plzcw, {Rd, Rt}
    // from pext5, {Branch16} from bc0f, {Rs, Branch16} from blez and the empty one from tlbr. It
    // still has to run, since an alias given a list that no canonical row has would otherwise get
    // no printer.
    for (const Alias& alias : kAliasTable) add(alias.row.operands);
    // The count travels with the array because the two are computed together and later code needs
    // it as a constant. As a member of a constexpr object it can serve as a template argument,
    // which a count found at run time could not.
    return std::pair{lists, count};
}();

template <std::size_t... I>
constexpr std::array<std::pair<OperandList, OperandsPrinter>, sizeof...(I)> listPrinters(std::index_sequence<I...>) {
    // Expands to one pair per index, the list and the address of the printOperands instance
    // compiled for it. Taking the address is what instantiates that function, so a list missing
    // from kOperandLists has no printing code. List and printer come from the same I, which keeps
    // the two from getting out of step.
    return {std::pair{kOperandLists.first[I], &printOperands<kOperandLists.first[I]>}...};
}

// Uses the count, not the array's size, so the unused slots at the end do not enter the array that
// operandsPrinter searches. Adding a row with a new operand order extends this array by itself; no
// separate registration is needed.
constexpr auto kListPrinters = listPrinters(std::make_index_sequence<kOperandLists.second>());

}  // namespace

// Finds the printer compiled for a row's operand list. The search is linear, which is acceptable
// because idText calls it once per id while the text tables are built and stores the pointer;
// printing a word then goes straight through that pointer. The function returned has static
// lifetime, so the caller has nothing to release.
OperandsPrinter operandsPrinter(const OperandList& operands) {
    // Bound by reference, so no list is copied during the search. The lists are distinct, which
    // means the first match is the one match and the order of the entries does not affect the
    // result.
    for (const auto& [list, printer] : kListPrinters)
        if (list == operands) return printer;
    // A list taken from a row or an alias of this table was collected above, so it has been found
    // by now. A null would mean that a caller passed a list made elsewhere; idText asserts that
    // the result is not null before a word can be printed with it.
    return nullptr;  // not reached: every row's list has its printer
}

// A view of the table, not a copy, so a row keeps one address for the whole run. That matters in
// idText, which recognizes INVALID by comparing the row's address with that of kRows[kInvalidId];
// a copied row with the same contents would not be recognized. Initialization is constant, so it
// does not depend on the order in which static objects are set up.
const std::span<const Row> kRows{kTable};
// Counted after kRows in instrIdCount, so aliases have ids, names and texts of their own. Their
// order matters where two aliases refine one row: 0x10000003 has rs and rt both 0 and fits both
// "b" and "beqz", and it becomes "b" because that entry comes first. With the two swapped, "b"
// could never be chosen.
const std::span<const Alias> kAliases{kAliasTable};

}  // namespace orvane::mips::detail
