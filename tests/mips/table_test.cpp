// Checks of the instruction table itself: reachability of every row, the data form and the text buffer bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mips/r5900.h"
#include "table.h"

namespace {

namespace mips = orvane::mips;

// Every canonical row decodes from its own fixed bits, or to one of its own pseudo-instructions.
TEST(MipsTable, EveryRowIsReachableFromItsEncoding) {
    for (std::size_t id = 1; id < mips::detail::kRows.size(); ++id) {
        const mips::detail::Row& row = mips::detail::kRows[id];
        mips::Instr const instr(row.match, 0x00100000);
        bool ownAlias = false;
        for (const mips::detail::Alias& alias : mips::detail::kAliases)
            ownAlias = ownAlias || (alias.canonical == row.name && alias.row.name == instr.name());
        EXPECT_TRUE(instr.id() == id || ownAlias) << row.name << " decodes as " << instr.name();
    }
}

// With every free bit set, so that no earlier, narrower alias (b before beqz) takes the word.
TEST(MipsTable, EveryAliasIsReachable) {
    for (std::size_t i = 0; i < mips::detail::kAliases.size(); ++i) {
        const mips::detail::Alias& alias = mips::detail::kAliases[i];
        mips::Instr const instr(alias.row.match | ~alias.row.mask, 0x00100000);
        EXPECT_EQ(instr.id(), mips::detail::kRows.size() + i) << alias.row.name;
    }
}

TEST(MipsTable, NamesFindTheirFirstId) {
    EXPECT_EQ(mips::instrName(mips::findInstrId("eret")), "eret");
    EXPECT_EQ(mips::findInstrId("no-such-instruction"), mips::kInvalidId);
    EXPECT_EQ(mips::instrName(mips::kInvalidId), "INVALID");
    // Two encodings share a name; lookups by name give the first.
    EXPECT_LT(mips::findInstrId("c.lt.s"), mips::instrIdCount());
}

struct TextCase {
    uint32_t vram;
    uint32_t word;
    const char* text;
};

// The shapes of text, one per kind of operand and form.
const TextCase kTextCases[] = {
    {0x00100000, 0x00000000, "nop"},
    {0x00100000, 0x27BDFFF0, "addiu       $sp, $sp, -0x10"},
    {0x00100000, 0x3C048000, "lui         $a0, 0x8000"},
    {0x00100000, 0x8FBF0014, "lw          $ra, 0x14($sp)"},
    {0x00100000, 0x1000FFFF, "b           . + 4 + (-0x1 << 2)"},
    {0x0FFFFFFC, 0x0C000000, "jal         func_10000000"},
    {0x00000000, 0x08000010, "j           func_80000040"},
    {0x00100000, 0x0320F809, "jalr        $t9"},
    {0x00100000, 0x00802009, "jalr        $a0, $a0"},
    {0x00100000, 0x03FFFFCD, "break       1023, 1023"},
    {0x00100000, 0x0000040F, "sync.p"},
    {0x00100000, 0xBFFFFFFF, "cache       0x1F, -0x1($ra)"},
    {0x00100000, 0x4442F800, "cfc1        $v0, $FpcCsr"},
    {0x00100000, 0x401D8000, "mfc0        $sp, Config"},
    {0x00100000, 0x461FFFC4, "c1          0x1FFFC4"},
    {0x00100000, 0x4BE0FA3F, "vmaddai.xyzw $ACC, $vf31, $I"},
    {0x00100000, 0x4A00ABBC, "vdiv        $Q, $vf21x, $vf0x"},
    {0x00100000, 0x4BC0FB7C, "vlqi.xyz    $vf0, ($vi31++)"},
    {0x00100000, 0x4B1B2BFE, "vilwr.x     $vi27, ($vi5)"},
    {0x00100000, 0x4ABFE7F2,
     ".word       0x4ABFE7F2                   # viaddi      $vi31, $vi28, -0x1 # 00A00000 "
     "<InstrIdType: R5900_COP2_SPECIAL1>"},
    {0x00100000, 0x02CE8000,
     ".word       0x02CE8000                   # sll         $s0, $t6, 0 # 02C00000 <InstrIdType: CPU_SPECIAL>"},
    {0x00100000, 0x4BE0FFFF,
     ".word       0x4BE0FFFF                   # INVALID     $ra, $zero, -0x1 # 00000000 "
     "<InstrIdType: R5900_COP2_SPECIAL2>"},
    {0x00100000, 0x46000024,
     ".word       0x46000024                   # cvt.w.s     $f0, $f0 # 00000000 <InstrIdType: CPU_COP1_FPUS>"},
};

TEST(MipsTable, TextShapes) {
    for (const TextCase& c : kTextCases) {
        mips::Instr const instr(c.word, c.vram);
        EXPECT_EQ(instr.disassembly(), c.text) << std::hex << c.word;
        EXPECT_EQ(instr.isValid(), std::string(c.text).rfind(".word", 0) != 0) << std::hex << c.word;
    }
}

// The text never outgrows the size the buffer query promises (ASan checks the exact-size buffer too).
TEST(MipsTable, TextFitsTheAnnouncedBufferSize) {
    std::mt19937 random(5900);
    std::vector<uint32_t> words = {0x00000000, 0xFFFFFFFF, 0x4BFFFFFF, 0x73FFFFFF, 0x4A000000};
    for (int i = 0; i < 200000; ++i) words.push_back(static_cast<uint32_t>(random()));
    for (uint32_t word : words) {
        mips::Instr const instr(word, static_cast<uint32_t>(random()));
        std::size_t const size = instr.sizeForBuffer();
        std::vector<char> buffer(size + 1, '\x7F');
        std::size_t const length = instr.disassemble(buffer.data());
        ASSERT_LE(length, size) << std::hex << word;
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_GT(length, 0u);
    }
}

}  // namespace
