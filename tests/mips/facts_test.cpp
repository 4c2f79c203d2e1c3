// Checks of the facts each row of the instruction table carries: every row against the decoder's record of its
// words, and the rows whose facts are easy to get wrong against what the R5900 does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "eegen/r5900_decoder.h"
#include "mips/facts.h"
#include "mips/r5900.h"
#include "table.h"

namespace {

namespace mips = orvane::mips;
using eegen::Instruction;

// Words of a row with its free bits drawn at random; the first has them clear. Only words that decode to the row
// itself count (a canonical row's words may belong to one of its pseudo-instructions).
std::vector<uint32_t> wordsOf(mips::InstrId id, std::mt19937& random) {
    const mips::detail::Row& row = mips::detail::row(id);
    std::vector<uint32_t> words;
    for (int draw = 0; draw < 64; ++draw) {
        const uint32_t word = row.match | (draw == 0 ? 0u : static_cast<uint32_t>(random()) & ~row.mask);
        if (mips::idOf(word) == id) {
            words.push_back(word);
        }
    }
    return words;
}

uint32_t bit(uint32_t n) { return n == 0 ? 0u : 1u << n; }

// The decoder's control-flow and memory classification of every word of every row follows from the row's facts.
TEST(MipsFacts, EveryRowAgreesWithTheDecodersClassification) {
    const eegen::R5900Decoder decoder;
    std::mt19937 random(27);
    for (std::size_t n = 1; n < mips::instrIdCount(); ++n) {
        const auto id = static_cast<mips::InstrId>(n);
        const mips::Facts& facts = mips::facts(id);
        for (uint32_t word : wordsOf(id, random)) {
            SCOPED_TRACE(std::string(mips::instrName(id)) + " " + std::to_string(word));
            const Instruction record = decoder.decodeInstruction(0x00100000, word, false);
            EXPECT_EQ(&mips::factsOf(word), &facts);
            EXPECT_EQ(record.isBranch, facts.has(mips::kBranch));
            EXPECT_EQ(record.isJump, facts.has(mips::kDirectJump) || facts.has(mips::kRegisterJump));
            EXPECT_EQ(record.hasDelaySlot, facts.has(mips::kDelaySlot));
            EXPECT_EQ(record.isCall, facts.has(mips::kLinks));
            EXPECT_EQ(record.isReturn, (facts.has(mips::kReturnThroughRa) && record.rs == 31) ||
                                           facts.has(mips::kExceptionReturn));
            // The decoder's memory flags are the reference descriptor's: of VU0's data memory they count VILWR as a
            // load and VISWR as both, and VLQI, VLQD, VSQI and VSQD as neither.
            if (!(facts.memory.access & mips::kVuMemory)) {
                EXPECT_EQ(record.isStore, (facts.memory.access & mips::kStores) != 0);
                EXPECT_EQ(record.isLoad, (facts.memory.access & mips::kLoads) != 0);
            }
            EXPECT_EQ(facts.memory.bytes != 0, facts.memory.access != 0);
            // A row that writes a general register it names is one the decoder says modifies one.
            const uint32_t written = mips::registersOf(word, facts.gpr.written);
            if (written != 0 || (facts.implicit.written & mips::kReturnAddress)) {
                EXPECT_TRUE(record.modifiesGPR);
            }
            // The reference descriptor shows SQRT.S as the bare coprocessor function "c1", modifying nothing.
            if (facts.fpr.written != 0 && mips::instrName(id) != "c1") {
                EXPECT_TRUE(record.modifiesFPR);
            }
            // Only the VU0 rows and the COP2 loads name VU0 registers.
            if (facts.vf.named() != 0 || facts.vi.named() != 0) {
                EXPECT_TRUE(record.isVU);
            }
            if (facts.width & mips::kUpper64) {
                EXPECT_TRUE(record.isMultimedia);
            }
            // Whatever writes a register reads or names it in a field the record has.
            EXPECT_EQ(mips::registersOf(word, facts.gpr.named()) & ~(bit(record.rs) | bit(record.rt) | bit(record.rd)),
                      0u);
        }
    }
}

struct Expected {
    uint32_t word;
    std::string_view name;
    uint32_t gprRead;     // registers, one bit each
    uint32_t gprWritten;
    mips::Fields vf = {};
    mips::Fields vi = {};
    uint16_t implicitRead = 0;
    uint16_t implicitWritten = 0;
    uint16_t transfer = 0;
    mips::Condition condition = mips::Condition::none;
    mips::Memory memory = {};
    uint8_t width = 0;
    uint8_t needs = 0;
};

constexpr uint32_t r(uint32_t n) { return 1u << n; }

// The rows a derivation from operand lists and descriptor flags gets wrong most easily.
const Expected kTricky[] = {
    // MMI moves of all 128 bits: PCPYLD $v0, $a0, $a1 and PCPYUD $v1, $a2, $a3 write rd whole.
    {0x70851389, "pcpyld", r(4) | r(5), r(2), {}, {}, 0, 0, 0, {}, {}, mips::kUpper32 | mips::kUpper64, mips::kVectors},
    {0x70C71BA9, "pcpyud", r(6) | r(7), r(3), {}, {}, 0, 0, 0, {}, {}, mips::kUpper32 | mips::kUpper64, mips::kVectors},
    // LQ $v0, 16($sp) and SQ $v0, 16($sp): 16 bytes, the quadword register.
    {0x7BA20010, "lq", r(29), r(2), {}, {}, 0, 0, 0, {}, {16, mips::kLoads}, mips::kUpper32 | mips::kUpper64,
     mips::kVectors},
    {0x7FA20010, "sq", r(29) | r(2), 0, {}, {}, 0, 0, 0, {}, {16, mips::kStores}, mips::kUpper32 | mips::kUpper64,
     mips::kVectors},
    // MOVZ $v0, $a0, $a1 keeps $v0 when $a1 is not zero: it reads its destination.
    {0x0085100A, "movz", r(4) | r(5) | r(2), r(2), {}, {}, 0, 0, 0, {}, {}, 0, mips::kVectors},
    {0x0085100B, "movn", r(4) | r(5) | r(2), r(2), {}, {}, 0, 0, 0, {}, {}, 0, mips::kVectors},
    // COP2 transfers: QMFC2 $v0, $vf3 and CFC2 $v0, $vi3 write the general register; QMTC2 and CTC2 read it.
    {0x48221800, "qmfc2.ni", 0, r(2), {mips::kFieldFs, 0}, {}, 0, 0, 0, {}, {}, mips::kUpper32 | mips::kUpper64,
     mips::kVectors},
    {0x48A21800, "qmtc2.ni", r(2), 0, {0, mips::kFieldFs}, {}, 0, 0, 0, {}, {}, mips::kUpper32 | mips::kUpper64,
     mips::kVectors},
    {0x48421800, "cfc2.ni", 0, r(2), {}, {mips::kFieldFs, 0}, 0, 0, 0, {}, {}, 0, mips::kVectors},
    {0x48C21801, "ctc2.i", r(2), 0, {}, {0, mips::kFieldFs}, 0, 0, 0, {}, {}, 0, mips::kVectors},
    // Branch-likely: BEQL runs its slot only when taken; BGEZALL links as well; BGEZAL and BAL link without it.
    {0x50850004, "beql", r(4) | r(5), 0, {}, {}, 0, 0, mips::kBranch | mips::kDelaySlot | mips::kLikely,
     mips::Condition::equal},
    {0x04930004, "bgezall", r(4), 0, {}, {}, 0, mips::kReturnAddress,
     mips::kBranch | mips::kDelaySlot | mips::kLikely | mips::kLinks, mips::Condition::greaterOrEqualZero},
    {0x04910004, "bgezal", r(4), 0, {}, {}, 0, mips::kReturnAddress, mips::kBranch | mips::kDelaySlot | mips::kLinks,
     mips::Condition::greaterOrEqualZero},
    {0x04110004, "bal", 0, 0, {}, {}, 0, mips::kReturnAddress, mips::kBranch | mips::kDelaySlot | mips::kLinks,
     mips::Condition::greaterOrEqualZero},
    {0x45030004, "bc1tl", 0, 0, {}, {}, mips::kFpuCondition, 0, mips::kBranch | mips::kDelaySlot | mips::kLikely,
     mips::Condition::fpuTrue},
    // The assembler's B (BEQ $zero, $zero) never falls through.
    {0x10000004, "b", 0, 0, {}, {}, 0, 0, mips::kBranch | mips::kDelaySlot | mips::kEndsBlock, mips::Condition::equal},
    // JALR $v0, $t9 links through $v0, not $ra; JR $ra returns; JAL links through $ra.
    {0x03201009, "jalr", r(25), r(2), {}, {}, 0, 0,
     mips::kRegisterJump | mips::kDelaySlot | mips::kLinks},
    {0x03E00008, "jr", r(31), 0, {}, {}, 0, 0,
     mips::kRegisterJump | mips::kDelaySlot | mips::kEndsBlock | mips::kReturnThroughRa},
    {0x0C040000, "jal", 0, 0, {}, {}, 0, mips::kReturnAddress, mips::kDirectJump | mips::kDelaySlot | mips::kLinks},
    // SC $v0, 0($a0) stores $v0 and then writes whether it did; LWL keeps the bytes it does not load.
    {0xE0820000, "sc", r(4) | r(2), r(2), {}, {}, mips::kLinkBit, 0, 0, {}, {4, mips::kStores | mips::kLinked}},
    {0x88820003, "lwl", r(4) | r(2), r(2), {}, {}, 0, 0, 0, {}, {4, mips::kLoads | mips::kUnaligned}},
    // The runtime's services: a system call may change any register; a conditional trap calls it in a block.
    {0x0000000C, "syscall", 0, 0, {}, {}, 0, 0, 0, {}, {}, 0, mips::kRuntimeService | mips::kRuntimeWritesAny},
    {0x008001F4, "teq", r(4), 0, {}, {}, 0, 0, 0, {}, {}, 0, mips::kRuntimeService | mips::kGuardedService},
    // HI/LO: MULT $v0, $a0, $a1 writes rd as well; MFLO1 reads the second pair (the descriptor forgets its rd).
    {0x00851018, "mult", r(4) | r(5), r(2), {}, {}, 0, mips::kHiLo},
    {0x70001012, "mflo1", 0, r(2), {}, {}, mips::kHiLo1, 0, 0, {}, {}, mips::kUpper32 | mips::kUpper64,
     mips::kVectors},
    // DIV $zero, $a0, $a1 prints rd but uses only rs and rt.
    {0x0085001A, "div", r(4) | r(5), 0, {}, {}, 0, mips::kHiLo},
    // VSQI $vf1, ($vi2++) stores, reading the float register and stepping the integer one.
    {0x4BE20B7D, "vsqi", 0, 0, {mips::kFieldFs, 0}, {mips::kFieldFt, mips::kFieldFt}, 0, 0, 0, {},
     {16, mips::kStores | mips::kVuMemory}, 0, mips::kVectors},
};

TEST(MipsFacts, TrickyRowsSayWhatTheR5900Does) {
    for (const Expected& e : kTricky) {
        SCOPED_TRACE(std::string(e.name));
        ASSERT_EQ(mips::instrName(mips::idOf(e.word)), e.name);
        const mips::Facts& facts = mips::factsOf(e.word);
        EXPECT_EQ(mips::registersOf(e.word, facts.gpr.read), e.gprRead);
        EXPECT_EQ(mips::registersOf(e.word, facts.gpr.written), e.gprWritten);
        EXPECT_EQ(facts.vf.read, e.vf.read);
        EXPECT_EQ(facts.vf.written, e.vf.written);
        EXPECT_EQ(facts.vi.read, e.vi.read);
        EXPECT_EQ(facts.vi.written, e.vi.written);
        EXPECT_EQ(facts.implicit.read, e.implicitRead);
        EXPECT_EQ(facts.implicit.written, e.implicitWritten);
        EXPECT_EQ(facts.transfer, e.transfer);
        EXPECT_EQ(facts.condition, e.condition);
        EXPECT_EQ(facts.memory.bytes, e.memory.bytes);
        EXPECT_EQ(facts.memory.access, e.memory.access);
        EXPECT_EQ(facts.width, e.width);
        EXPECT_EQ(facts.needs, e.needs);
    }
}

// The translators handle MMI encodings the table has no row for (MSUB $v0, $a1, $a2 among them): such a word keeps
// the careful facts of its group, so that its statement finds its registers and headers.
TEST(MipsFacts, AnUnknownEncodingHasItsGroupsCarefulFacts) {
    const uint32_t msub = 0x70A610C2;
    ASSERT_EQ(mips::idOf(msub), mips::kInvalidId);
    const mips::Facts& facts = mips::factsOf(msub);
    EXPECT_EQ(mips::registersOf(msub, facts.gpr.read), r(5) | r(6));
    EXPECT_EQ(mips::registersOf(msub, facts.gpr.written), r(2));
    EXPECT_TRUE(facts.hasNeed(mips::kVectors));
    // A coprocessor word of no row names no general register.
    const uint32_t unknownCop1 = 0x46A41000;
    ASSERT_EQ(mips::idOf(unknownCop1), mips::kInvalidId);
    EXPECT_EQ(mips::factsOf(unknownCop1).gpr.named(), 0);
    EXPECT_EQ(mips::facts(mips::kInvalidId).gpr.named(), 0);
}

// The doubles of MIPS I to III: the words of format D, which the R5900 table leaves undecoded, and the rows that
// move or make a double name even/odd register pairs in the fields that hold one.
TEST(MipsFacts, DoublesNameRegisterPairs) {
    struct Double {
        uint32_t word;
        const char* what;
        mips::Fields fpr;
        uint8_t pairs;
        mips::ImplicitRegisters implicit;
    };
    constexpr uint8_t kFsFt = mips::kFieldFs | mips::kFieldFt;
    for (const Double& d : {
             Double{0x46241000, "add.d $f0, $f2, $f4", {kFsFt, mips::kFieldFd}, kFsFt | mips::kFieldFd, {}},
             Double{0x46201004, "sqrt.d $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFs | mips::kFieldFd,
                    {}},
             Double{0x4620100D, "trunc.w.d $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFs, {}},
             Double{0x46201020, "cvt.s.d $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFs, {}},
             Double{0x46201024, "cvt.w.d $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFs,
                    {mips::kFpuControl, 0}},
             Double{0x4624103C, "c.lt.d $f2, $f4", {kFsFt, 0}, kFsFt, {0, mips::kFpuCondition}},
             Double{0x46001021, "cvt.d.s $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFd, {}},
             Double{0x46801021, "cvt.d.w $f0, $f2", {mips::kFieldFs, mips::kFieldFd}, mips::kFieldFd, {}},
             Double{0xD7A20008, "ldc1 $f2, 8($sp)", {0, mips::kFieldFt}, mips::kFieldFt, {}},
             Double{0xF7A20008, "sdc1 $f2, 8($sp)", {mips::kFieldFt, 0}, mips::kFieldFt, {}},
             Double{0x46201025, "cvt.l.d, which MIPS III has with 64-bit registers only", {}, 0, {}},
             Double{0x46200021, "function 33 of format D: none", {}, 0, {}},
         }) {
        SCOPED_TRACE(d.what);
        const mips::Facts& facts = mips::factsOf(d.word);
        EXPECT_EQ(facts.fpr.read, d.fpr.read);
        EXPECT_EQ(facts.fpr.written, d.fpr.written);
        EXPECT_EQ(facts.fprPairs, d.pairs);
        EXPECT_EQ(facts.implicit.read, d.implicit.read);
        EXPECT_EQ(facts.implicit.written, d.implicit.written);
        EXPECT_EQ(facts.gpr.written, 0);
    }
    EXPECT_EQ(mips::factsOf(0x46020800).fprPairs, 0);  // add.s $f0, $f1, $f2
}

TEST(MipsFacts, RegistersOfAFieldSetLeaveOutZero) {
    const uint32_t addu = 0x00851021;  // addu $v0, $a0, $a1
    EXPECT_EQ(mips::registersOf(addu, mips::kFieldRs | mips::kFieldRt | mips::kFieldRd), r(2) | r(4) | r(5));
    EXPECT_EQ(mips::registersOf(0x00001021, mips::kFieldRs | mips::kFieldRt), 0u);  // addu $v0, $zero, $zero
}

}  // namespace
