// What calls may do with the registers, worked out over a whole program, and the fast mode's calls that use it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "eegen/call_summaries.h"
#include "eegen/code_generator.h"
#include "mips_builder.h"

namespace {

using eegen::CallSummary;
using eegen::CodeGenerator;
using eegen::Function;
using namespace mips_builder;

// Builds small MIPS programs word by word, lets the fast-mode generator describe each function's
// flow, and checks what summarizeCalls makes of them: the registers a function may read before
// writing them, and those it may write. Register sets are masks with bit n for register n. The
// last test gives the summaries back to the generator and looks in the emitted text for the
// registers stored and loaded around a call, with and without them.
constexpr uint32_t t4 = 12, t6 = 14, t7 = 15, t8 = 24, s5 = 21, sp = 29;
constexpr uint32_t kEvery = CallSummary::kEveryRegister;

constexpr uint32_t syscall() { return 12; }
constexpr uint32_t teq(uint32_t rs, uint32_t rt) { return rType(52, rs, rt, 0); }
// The underscore is needed because xor is an operator word in C++. The operands come in assembler
// order, destination first, and are reordered for rType.
constexpr uint32_t xor_(uint32_t rd, uint32_t rs, uint32_t rt) { return rType(38, rs, rt, rd); }

// Turns a register list into its mask: v0 and t6, registers 2 and 14, give 0x4 | 0x4000 = 0x4004.
uint32_t bits(std::initializer_list<uint32_t> registers) {
    uint32_t set = 0;
    for (uint32_t n : registers) {
        set |= 1u << n;
    }
    return set;
}

// The routines start 0x100 bytes apart, so the one at kF can hold at most 64 words before it runs
// into kG.
constexpr uint32_t kF = 0x100000, kG = 0x100100;

// A program's functions, each with a function symbol, as the fast mode sees them.
class Program {
public:
    Program(std::initializer_list<std::pair<uint32_t, std::vector<uint32_t>>> routines) {
        for (const auto& [start, words] : routines) {
            Function f;
            // The number is written in decimal, so the routine at 0x100100 is named
            // routine_1048832, as the expected call text has it.
            f.name = "routine_" + std::to_string(start);
            f.start = start;
            // The end is exclusive: three words at 0x100100 end at 0x10010C.
            f.end = start + static_cast<uint32_t>(words.size()) * 4;
            f.instructions = program(start, words);
            f.isRecompiled = true;
            // The symbol has to copy the name before f is moved from on the next line.
            symbols_.push_back({f.name, f.start, f.end - f.start, true, false, false});
            functions_.push_back(std::move(f));
        }
    }

    // Flows are described one function at a time but summarized together, because a caller's
    // summary depends on those of its callees.
    std::unordered_map<uint32_t, CallSummary> summaries() const {
        const CodeGenerator generator = fastGenerator();
        std::vector<eegen::FunctionFlow> flows;
        for (const Function& f : functions_) {
            flows.push_back(generator.describeFlow(f, f.instructions));
        }
        return eegen::summarizeCalls(flows);
    }

    // The first function's text, with the summaries or without them.
    std::string firstText(bool summarized) const {
        CodeGenerator generator = fastGenerator();
        if (summarized) {
            generator.setCallSummaries(summaries());
        }
        return generator.generateFunction(functions_.front(), functions_.front().instructions, false);
    }

private:
    CodeGenerator fastGenerator() const {
        CodeGenerator generator(symbols_, sections_);
        generator.setEmissionMode(eegen::EmissionMode::Fast);
        return generator;
    }

    std::vector<eegen::Symbol> symbols_;
    std::vector<eegen::Section> sections_;
    std::vector<Function> functions_;
};

// The XOR sits in the delay slot of the return and still runs, so the leaf reads t4, s5 and ra and
// writes v0 and t6.
const std::vector<uint32_t> kLeaf = {addu(v0, t4, s5), jr(ra), xor_(t6, t4, s5)};

TEST(CallSummaries, ReadsBeforeWritingAndWritesOfEachFunction) {
    struct Case {
        const char* name;
        Program program;
        uint32_t function;
        CallSummary expected;
    };
    // The branch skips three words past its slot, to the reload of ra, so the slot's store runs on
    // both ways and a zero t7 ends the recursion.
    const std::vector<uint32_t> pinging = {addiu(sp, sp, -8), beq(t7, zero, 3), sw(ra, 4, sp), jal(kG),
                                           addiu(t7, t7, -1), lw(ra, 4, sp), jr(ra), addiu(sp, sp, 8)};
    // Each routine calls the other, so neither summary can be finished first: t7 reaches kG only
    // through kF, and t8 and t9 reach kF only through kG.
    const std::vector<uint32_t> ponging = {addiu(sp, sp, -8), sw(ra, 4, sp), jal(kF), xor_(t8, t8, t9),
                                           lw(ra, 4, sp), jr(ra), addiu(sp, sp, 8)};
    // Expected sets give reads first, then writes. A write on one way is enough to count, but a
    // read drops out only when every way to it wrote the register before. After beql the slot's
    // write of t0 is skipped when the branch is not taken, so t0 counts as read; after beq it does
    // not.
    std::vector<Case> cases = {
        {"a leaf reads registers nobody passed it", Program{{kF, kLeaf}}, kF, {bits({t4, s5, ra}), bits({v0, t6})}},
        {"a register written first is not read",
         Program{{kF, {addiu(t0, zero, 1), addu(v0, t0, a0), jr(ra), nop()}}}, kF, {bits({a0, ra}), bits({t0, v0})}},
        {"either way of a branch reads",
         Program{{kF, {beq(a0, zero, 2), nop(), addu(v0, a1, zero), jr(ra), addu(v1, a2, zero)}}}, kF,
         {bits({a0, a1, a2, ra}), bits({v0, v1})}},
        {"a slot that writes on both ways",
         Program{{kF, {beq(a0, zero, 2), addiu(t0, zero, 1), nop(), jr(ra), addu(v0, t0, zero)}}}, kF,
         {bits({a0, ra}), bits({t0, v0})}},
        {"a likely branch's slot writes on the taken way only",
         Program{{kF, {beql(a0, zero, 2), addiu(t0, zero, 1), nop(), jr(ra), addu(v0, t0, zero)}}}, kF,
         {bits({a0, t0, ra}), bits({t0, v0})}},
        {"a call reads what its callee reads but what the caller wrote first",
         Program{{kF, {addiu(sp, sp, -8), sw(ra, 4, sp), addu(t4, a0, zero), jal(kG), nop(), lw(ra, 4, sp), jr(ra),
                       addiu(sp, sp, 8)}},
                 {kG, kLeaf}},
         kF, {bits({sp, ra, a0, s5}), bits({sp, ra, t4, v0, t6})}},
        {"a tail jump reads what its target reads", Program{{kF, {j(kG), addiu(t4, t4, 1)}}, {kG, kLeaf}}, kF,
         {bits({t4, s5, ra}), bits({t4, v0, t6})}},
        {"functions that call each other", Program{{kF, pinging}, {kG, ponging}}, kF,
         {bits({sp, ra, t7, t8, t9}), bits({sp, ra, t7, t8})}},
        {"and the other of them", Program{{kF, pinging}, {kG, ponging}}, kG,
         {bits({sp, ra, t7, t8, t9}), bits({sp, ra, t7, t8})}},
        // The link is all such a call cannot read of what its caller had.
        {"a call through a register may do anything", Program{{kF, {jalr(ra, t9), nop(), jr(ra), nop()}}}, kF,
         {kEvery & ~bits({ra}), kEvery}},
        {"so may a jump through a register", Program{{kF, {jr(t9), nop()}}}, kF, {kEvery, kEvery}},
        {"a call of code no function holds may do anything", Program{{kF, {jal(0x300000), nop(), jr(ra), nop()}}},
         kF, {kEvery & ~bits({ra}), kEvery}},
        {"a system call reads and writes every register", Program{{kF, {syscall(), jr(ra), nop()}}}, kF,
         {kEvery, kEvery}},
        {"a trap lets the runtime see every register", Program{{kF, {teq(a0, a1), jr(ra), nop()}}}, kF,
         {kEvery, 0}},
        {"a callee's trap too", Program{{kF, {addiu(t4, zero, 1), j(kG), nop()}}, {kG, {teq(a0, a1), jr(ra), nop()}}},
         kF, {kEvery & ~bits({t4}), bits({t4})}},
    };
    for (Case& c : cases) {
        const auto summaries = c.program.summaries();
        // Without an entry the lookups below would throw, so a missing summary stops the test here
        // with the case's name.
        ASSERT_TRUE(summaries.contains(c.function)) << c.name;
        EXPECT_EQ(summaries.at(c.function).reads, c.expected.reads) << c.name;
        EXPECT_EQ(summaries.at(c.function).writes, c.expected.writes) << c.name;
    }
}

// The caller keeps in locals across the call what the callee neither reads nor writes, stores it when the callee
// left for the runtime instead of returning, and reads again only what the callee may have written.
TEST(CallSummaries, AFastCallStoresAndReadsAgainOnlyWhatTheCalleeTouches) {
    // The call is the fourth word, at 0x10000C, and with its slot it returns to 0x100014, the
    // address the expected text tests for.
    Program program{{kF, {addiu(s0, zero, 1), addiu(t4, zero, 2), addiu(t1, zero, 3), jal(kG), nop(),
                          addu(v0, v0, s0), addu(v0, v0, t1), jr(ra), nop()}},
                    {kG, kLeaf}};
    const std::string summarized = program.firstText(true);
    // The leaf reads t4 (12) and the link (31), so both are stored before the call. It reads s5
    // too, but the caller never changed that one. Registers t1 (9) and s0 (16) wait for the early
    // exit.
    EXPECT_NE(summarized.find("    ctx->pc = 0x100100u; PS2_GPR_STORE(12) PS2_GPR_STORE(31)\n"
                              "    routine_1048832(rdram, ctx, runtime);\n"
                              "    if (ctx->pc != 0x100014u) { PS2_GPR_STORE(9) PS2_GPR_STORE(16) return; }\n"),
              std::string::npos)
        << summarized;
    // Cutting at the return label keeps loads before the call out of the searches below; a missing
    // label makes substr throw.
    const std::string afterCall = summarized.substr(summarized.find("label_100014:"));
    EXPECT_NE(afterCall.find("    PS2_GPR_LOAD(2)\n    SET_LOCAL_S32(2,"), std::string::npos) << afterCall;
    for (const char* kept : {"PS2_GPR_LOAD(9)", "PS2_GPR_LOAD(16)", "PS2_GPR_LOAD(31)"}) {
        EXPECT_EQ(afterCall.find(kept), std::string::npos) << kept << "\n" << afterCall;
    }
    // What the call did not store, the return does.
    EXPECT_NE(afterCall.find("    ctx->pc = jumpTarget; PS2_GPR_STORE(2) PS2_GPR_STORE(9) PS2_GPR_STORE(16) return;\n"),
              std::string::npos)
        << afterCall;

    // Without summaries the callee might read anything, so all four changed registers are stored
    // ahead of the call and the early exit has none left to store.
    const std::string unsummarized = program.firstText(false);
    EXPECT_NE(unsummarized.find("    ctx->pc = 0x100100u; PS2_GPR_STORE(9) PS2_GPR_STORE(12) PS2_GPR_STORE(16) "
                                "PS2_GPR_STORE(31)\n    routine_1048832(rdram, ctx, runtime);\n"
                                "    if (ctx->pc != 0x100014u) return;\n"),
              std::string::npos)
        << unsummarized;
}

}  // namespace
